<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pl_PL" sourcelanguage="en_US">
<context>
    <name>CHostEntry</name>
    <message>
        <source>Done</source>
        <translation>Gotowe</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Anuluj</translation>
    </message>
</context>
<context>
    <name>CPINEntry</name>
    <message>
        <source>Done</source>
        <translation>Gotowe</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Anuluj</translation>
    </message>
</context>
<context>
    <name>CPanelComputers</name>
    <message>
        <source>Scanning for Computers</source>
        <translation>Wyszukiwanie komputerów</translation>
    </message>
    <message>
        <source>Scanning for computers running Kelvo...</source>
        <translation>Wyszukiwanie komputerów z uruchomionym Kelvo…</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Pomiń</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Test sieci</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>Szukaj ponownie</translation>
    </message>
    <message>
        <source>Other Computer</source>
        <translation>Inny komputer</translation>
    </message>
    <message>
        <source>Connect to Computer</source>
        <translation>Połącz z komputerem</translation>
    </message>
    <message>
        <source>Computer Settings</source>
        <translation>Ustawienia komputera</translation>
    </message>
    <message>
        <source>Select a computer</source>
        <translation>Wybierz komputer</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.

Visit %1 for help.</source>
        <translation>Nie znaleziono komputerów z uruchomionym Kelvo. Użyj przycisku „Inny komputer”, aby sparować swój komputer.

Pomoc znajdziesz na stronie %1.</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Parowanie</translation>
    </message>
    <message>
        <source>Connecting to Kelvo...</source>
        <translation>Łączenie z Kelvo…</translation>
    </message>
    <message>
        <source>Waiting for PIN...</source>
        <translation>Oczekiwanie na PIN…</translation>
    </message>
    <message>
        <source>1. Go to Kelvo and click Kelvo &gt; Settings &gt; Farcast
2. Click on Pair Kelvo Link
3. Enter this PIN to continue</source>
        <translation>1. W Kelvo kliknij Kelvo &gt; Ustawienia &gt; Farcast
2. Kliknij „Sparuj Kelvo Link”
3. Wpisz ten PIN, aby kontynuować</translation>
    </message>
    <message>
        <source>Can&apos;t pair with Kelvo</source>
        <translation>Nie można sparować z Kelvo</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Wskazówka:</translation>
    </message>
    <message>
        <source>To use the Kelvo Link app, this device needs to be paired with a computer running Kelvo.</source>
        <translation>Aby korzystać z aplikacji Kelvo Link, to urządzenie musi być sparowane z komputerem, na którym działa Kelvo.</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Odmowa autoryzacji</translation>
    </message>
    <message>
        <source>Remote Kelvo client is not logged in</source>
        <translation>Zdalny klient Kelvo nie jest zalogowany</translation>
    </message>
    <message>
        <source>Remote Kelvo client is offline</source>
        <translation>Zdalny klient Kelvo jest offline</translation>
    </message>
    <message>
        <source>Remote Kelvo client is currently authorizing another device</source>
        <translation>Zdalny klient Kelvo autoryzuje teraz inne urządzenie</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Upłynął limit czasu autoryzacji</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to Kelvo servers</source>
        <translation>Nie udało się połączyć z serwerami Kelvo</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Nieznany błąd</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.</source>
        <translation>Nie znaleziono komputerów z uruchomionym Kelvo. Użyj przycisku „Inny komputer”, aby sparować swój komputer.</translation>
    </message>
</context>
<context>
    <name>CPanelConnect</name>
    <message>
        <source>Connect</source>
        <translation>Połącz</translation>
    </message>
    <message>
        <source>Enter a numeric PIN to connect to the remote computer</source>
        <translation>Wpisz numeryczny PIN, aby połączyć się ze zdalnym komputerem</translation>
    </message>
    <message>
        <source>To update security code: Kelvo &gt; Settings &gt; Farcast &gt; Set PIN</source>
        <translation>Zmiana kodu zabezpieczającego: Kelvo &gt; Ustawienia &gt; Farcast &gt; Ustaw PIN</translation>
    </message>
    <message>
        <source>Can&apos;t connect to %1</source>
        <translation>Nie można połączyć z %1</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Łączenie…</translation>
    </message>
    <message>
        <source>Connecting to %1</source>
        <translation>Łączenie z %1</translation>
    </message>
    <message>
        <source>Updating game...</source>
        <translation>Aktualizowanie gry…</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Parowanie</translation>
    </message>
    <message>
        <source>Enter the following code into Kelvo running on %1.</source>
        <translation>Wpisz poniższy kod w Kelvo na komputerze %1.</translation>
    </message>
    <message>
        <source>Testing Network</source>
        <translation>Testowanie sieci</translation>
    </message>
    <message>
        <source>Testing connection to %1 at %2 Mb/s</source>
        <translation>Testowanie połączenia z %1 przy %2 Mb/s</translation>
    </message>
    <message>
        <source>Network Test Failed</source>
        <translation>Test sieci nie powiódł się</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to %1 on port %2</source>
        <translation>Nie udało się połączyć z %1 na porcie %2</translation>
    </message>
    <message>
        <source>Network Test Complete</source>
        <translation>Test sieci zakończony</translation>
    </message>
    <message>
        <source>Your network may have trouble streaming. Would you like to optimize your streaming settings for low bandwidth?

You can customize your settings anytime.</source>
        <translation>Twoja sieć może mieć problemy ze strumieniowaniem. Czy zoptymalizować ustawienia strumieniowania pod kątem niskiej przepustowości?

Ustawienia możesz zmienić w dowolnej chwili.</translation>
    </message>
    <message>
        <source>Your network is great for streaming. Would you like to optimize your streaming settings for high quality?

You can customize your settings anytime.</source>
        <translation>Twoja sieć świetnie nadaje się do strumieniowania. Czy zoptymalizować ustawienia strumieniowania pod kątem wysokiej jakości?

Ustawienia możesz zmienić w dowolnej chwili.</translation>
    </message>
    <message>
        <source>Streaming bandwidth test successful up to %1 Mb/s</source>
        <translation>Test przepustowości zakończony powodzeniem do %1 Mb/s</translation>
    </message>
    <message>
        <source>Your network looks like it will work well with Kelvo Link.</source>
        <translation>Wygląda na to, że Twoja sieć będzie dobrze działać z Kelvo Link.</translation>
    </message>
    <message>
        <source>Your network may have some quality issues but looks like it will work streaming casual games.</source>
        <translation>W Twojej sieci mogą występować problemy z jakością, ale powinna wystarczyć do strumieniowania prostszych gier.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please use a wired network for the best experience.</source>
        <translation>Twoja sieć może nie działać dobrze z Kelvo Link. Aby uzyskać najlepsze wrażenia, użyj sieci przewodowej.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please make sure you&apos;re using a 5 GHz network and are close to the wireless router.</source>
        <translation>Twoja sieć może nie działać dobrze z Kelvo Link. Upewnij się, że korzystasz z sieci 5 GHz i jesteś blisko routera bezprzewodowego.</translation>
    </message>
    <message>
        <source>(%1% frame loss, %2ms network variance)</source>
        <translation>(utrata klatek: %1%, wahania sieci: %2 ms)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Anuluj</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Odmowa autoryzacji</translation>
    </message>
    <message>
        <source>Kelvo client is not logged in</source>
        <translation>Klient Kelvo nie jest zalogowany</translation>
    </message>
    <message>
        <source>Kelvo client is offline</source>
        <translation>Klient Kelvo jest offline</translation>
    </message>
    <message>
        <source>Kelvo client is currently authorizing another device</source>
        <translation>Klient Kelvo autoryzuje teraz inne urządzenie</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Upłynął limit czasu autoryzacji</translation>
    </message>
    <message>
        <source>Streaming canceled on the remote computer</source>
        <translation>Strumieniowanie anulowane na zdalnym komputerze</translation>
    </message>
    <message>
        <source>Streaming is disabled in the settings on the remote computer</source>
        <translation>Strumieniowanie jest wyłączone w ustawieniach zdalnego komputera</translation>
    </message>
    <message>
        <source>Streaming requires additional driver installation.

Please follow the Kelvo prompts on the remote computer.</source>
        <translation>Strumieniowanie wymaga zainstalowania dodatkowych sterowników.

Postępuj zgodnie z instrukcjami Kelvo na zdalnym komputerze.</translation>
    </message>
    <message>
        <source>The screen is locked on the remote computer</source>
        <translation>Ekran zdalnego komputera jest zablokowany</translation>
    </message>
    <message>
        <source>Kelvo client is currently broadcasting a video stream</source>
        <translation>Klient Kelvo nadaje teraz transmisję wideo</translation>
    </message>
    <message>
        <source>Kelvo client is currently in VR mode</source>
        <translation>Klient Kelvo jest teraz w trybie VR</translation>
    </message>
    <message>
        <source>Kelvo Link Anywhere is not currently available</source>
        <translation>Kelvo Link Anywhere jest obecnie niedostępny</translation>
    </message>
    <message>
        <source>Couldn&apos;t start streaming on the remote computer</source>
        <translation>Nie udało się rozpocząć strumieniowania na zdalnym komputerze</translation>
    </message>
    <message>
        <source>Quick launch isn&apos;t possible.

Start streaming normally and then launch the game from Kelvo.</source>
        <translation>Szybkie uruchamianie jest niemożliwe.

Rozpocznij strumieniowanie w zwykły sposób, a potem uruchom grę z Kelvo.</translation>
    </message>
    <message>
        <source>Please make sure it is turned on and Kelvo is running.</source>
        <translation>Upewnij się, że komputer jest włączony, a Kelvo jest uruchomione.</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Nieznany błąd</translation>
    </message>
    <message>
        <source>Bummer...</source>
        <translation>Szkoda…</translation>
    </message>
    <message>
        <source>Oh snap!</source>
        <translation>Ojej!</translation>
    </message>
    <message>
        <source>Darn...</source>
        <translation>Kurczę…</translation>
    </message>
    <message>
        <source>Okay...</source>
        <translation>No dobrze…</translation>
    </message>
    <message>
        <source>Hmm...</source>
        <translation>Hmm…</translation>
    </message>
    <message>
        <source>Not bad...</source>
        <translation>Nieźle…</translation>
    </message>
    <message>
        <source>Fantastic!</source>
        <translation>Fantastycznie!</translation>
    </message>
    <message>
        <source>Awesome!</source>
        <translation>Rewelacja!</translation>
    </message>
    <message>
        <source>Great!</source>
        <translation>Świetnie!</translation>
    </message>
    <message>
        <source>The session key file could not be written to %1.</source>
        <translation>Nie można zapisać pliku klucza sesji w %1.</translation>
    </message>
</context>
<context>
    <name>CPanelControllers</name>
    <message>
        <source>A</source>
        <translation>A</translation>
    </message>
    <message>
        <source>Cross</source>
        <translation>Krzyżyk</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>Kółko</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Square</source>
        <translation>Kwadrat</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Triangle</source>
        <translation>Trójkąt</translation>
    </message>
    <message>
        <source>Back or Menu Button</source>
        <translation>Przycisk Wstecz lub Menu</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Przycisk Guide</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Przycisk Start</translation>
    </message>
    <message>
        <source>Left Thumbstick Button</source>
        <translation>Przycisk lewego drążka</translation>
    </message>
    <message>
        <source>Right Thumbstick Button</source>
        <translation>Przycisk prawego drążka</translation>
    </message>
    <message>
        <source>Left Shoulder Button</source>
        <translation>Lewy przycisk górny</translation>
    </message>
    <message>
        <source>Right Shoulder Button</source>
        <translation>Prawy przycisk górny</translation>
    </message>
    <message>
        <source>D-Pad (Up)</source>
        <translation>Krzyżak (w górę)</translation>
    </message>
    <message>
        <source>D-Pad (Down)</source>
        <translation>Krzyżak (w dół)</translation>
    </message>
    <message>
        <source>D-Pad (Left)</source>
        <translation>Krzyżak (w lewo)</translation>
    </message>
    <message>
        <source>D-Pad (Right)</source>
        <translation>Krzyżak (w prawo)</translation>
    </message>
    <message>
        <source>Extra Button</source>
        <translation>Dodatkowy przycisk</translation>
    </message>
    <message>
        <source>Primary Right Paddle</source>
        <translation>Pierwsza prawa łopatka</translation>
    </message>
    <message>
        <source>Primary Left Paddle</source>
        <translation>Pierwsza lewa łopatka</translation>
    </message>
    <message>
        <source>Secondary Right Paddle</source>
        <translation>Druga prawa łopatka</translation>
    </message>
    <message>
        <source>Secondary Left Paddle</source>
        <translation>Druga lewa łopatka</translation>
    </message>
    <message>
        <source>Left Thumbstick (Left)</source>
        <translation>Lewy drążek (w lewo)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Right)</source>
        <translation>Lewy drążek (w prawo)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Up)</source>
        <translation>Lewy drążek (w górę)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Down)</source>
        <translation>Lewy drążek (w dół)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Left)</source>
        <translation>Prawy drążek (w lewo)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Right)</source>
        <translation>Prawy drążek (w prawo)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Up)</source>
        <translation>Prawy drążek (w górę)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Down)</source>
        <translation>Prawy drążek (w dół)</translation>
    </message>
    <message>
        <source>Left Trigger</source>
        <translation>Lewy spust</translation>
    </message>
    <message>
        <source>Right Trigger</source>
        <translation>Prawy spust</translation>
    </message>
    <message>
        <source>Controller Settings</source>
        <translation>Ustawienia kontrolera</translation>
    </message>
    <message>
        <source>Select a controller</source>
        <translation>Wybierz kontroler</translation>
    </message>
    <message>
        <source>No controllers connected</source>
        <translation>Brak podłączonych kontrolerów</translation>
    </message>
    <message>
        <source>Pair Controller</source>
        <translation>Sparuj kontroler</translation>
    </message>
    <message>
        <source>Test Controller</source>
        <translation>Testuj kontroler</translation>
    </message>
    <message>
        <source>Setup Controller</source>
        <translation>Skonfiguruj kontroler</translation>
    </message>
    <message>
        <source>Pair a Kelvo Controller</source>
        <translation>Sparuj Kelvo Controller</translation>
    </message>
    <message>
        <source>Pair other controllers</source>
        <translation>Sparuj inne kontrolery</translation>
    </message>
    <message>
        <source>Pair Kelvo Controller</source>
        <translation>Parowanie Kelvo Controller</translation>
    </message>
    <message>
        <source>To pair via Bluetooth, turn off your Kelvo Controller by pressing and holding the Kelvo button.</source>
        <translation>Aby sparować przez Bluetooth, wyłącz Kelvo Controller, naciskając i przytrzymując przycisk Kelvo.</translation>
    </message>
    <message>
        <source>Then turn it on while holding the Kelvo + B + R1 buttons for about 4 seconds until the controller chimes. The LED will rapidly blink with double blue pulses to indicate it is ready to pair.</source>
        <translation>Następnie włącz go, przytrzymując przyciski Kelvo + B + R1 przez około 4 sekundy, aż kontroler wyda dźwięk. Dioda zacznie szybko migać podwójnymi niebieskimi błyskami, co oznacza gotowość do parowania.</translation>
    </message>
    <message>
        <source>Go to your device&apos;s Bluetooth settings and find the Kelvo Controller. It will identify itself as &apos;Kelvo Ctrl (BT) FXA...&apos;</source>
        <translation>Otwórz ustawienia Bluetooth urządzenia i znajdź Kelvo Controller. Będzie widoczny jako &apos;Kelvo Ctrl (BT) FXA...&apos;</translation>
    </message>
    <message>
        <source>Pair Game Controller</source>
        <translation>Parowanie kontrolera do gier</translation>
    </message>
    <message>
        <source>Please refer to your controller&apos;s instructions to learn how to pair it with your device.</source>
        <translation>Sposób sparowania kontrolera z urządzeniem znajdziesz w jego instrukcji.</translation>
    </message>
    <message>
        <source>This may include putting your controller into pairing mode, going to your device&apos;s Bluetooth settings, and connecting to the controller.</source>
        <translation>Zwykle trzeba przełączyć kontroler w tryb parowania, otworzyć ustawienia Bluetooth urządzenia i połączyć się z kontrolerem.</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Wskazówka:</translation>
    </message>
    <message>
        <source>The Kelvo Link app works with Kelvo Controllers as well as any other Bluetooth gamepad that is compatible with your device.</source>
        <translation>Aplikacja Kelvo Link działa z kontrolerami Kelvo Controller oraz z każdym innym gamepadem Bluetooth zgodnym z Twoim urządzeniem.</translation>
    </message>
    <message>
        <source>Controllers reset</source>
        <translation>Kontrolery zresetowane</translation>
    </message>
    <message>
        <source>Controller mappings have been reset to default.</source>
        <translation>Przypisania przycisków kontrolerów przywrócono do domyślnych.</translation>
    </message>
    <message>
        <source>Test mapping for %1</source>
        <translation>Test przypisań: %1</translation>
    </message>
    <message>
        <source>Setup mapping for %1</source>
        <translation>Konfiguracja przypisań: %1</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Pomiń</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Wstecz</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Zacznij od nowa</translation>
    </message>
    <message>
        <source>Currently binding: %1</source>
        <translation>Przypisywanie: %1</translation>
    </message>
    <message>
        <source>Press %1 twice to end the test</source>
        <translation>Naciśnij dwukrotnie %1, aby zakończyć test</translation>
    </message>
</context>
<context>
    <name>CPanelDialog</name>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Anuluj</translation>
    </message>
</context>
<context>
    <name>CPanelMain</name>
    <message>
        <source>Kelvo Link</source>
        <translation>Kelvo Link</translation>
    </message>
    <message>
        <source>Stream games from your computer with Kelvo.</source>
        <translation>Strumieniuj gry ze swojego komputera z Kelvo.</translation>
    </message>
    <message>
        <source>Start Playing</source>
        <translation>Zacznij grać</translation>
    </message>
    <message>
        <source>Warning: Unsupported Device</source>
        <translation>Ostrzeżenie: nieobsługiwane urządzenie</translation>
    </message>
    <message>
        <source>This device (%1) doesn&apos;t have the network performance to stream Kelvo games.</source>
        <translation>To urządzenie (%1) nie ma wydajności sieciowej potrzebnej do strumieniowania gier Kelvo.</translation>
    </message>
    <message>
        <source>Warning: Unknown Device</source>
        <translation>Ostrzeżenie: nieznane urządzenie</translation>
    </message>
    <message>
        <source>Kelvo Link performance hasn&apos;t been verified on this device (%1), so it may not perform well.</source>
        <translation>Działanie Kelvo Link nie zostało sprawdzone na tym urządzeniu (%1), więc może nie działać dobrze.</translation>
    </message>
    <message>
        <source>Checking...</source>
        <translation>Sprawdzanie…</translation>
    </message>
    <message>
        <source>No Controller Detected</source>
        <translation>Nie wykryto kontrolera</translation>
    </message>
    <message>
        <source>Network Test Ready</source>
        <translation>Test sieci dostępny</translation>
    </message>
    <message>
        <source>Unsupported</source>
        <translation>Nieobsługiwany</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Wyłączone</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>Zablokowany</translation>
    </message>
    <message>
        <source>VR Mode</source>
        <translation>Tryb VR</translation>
    </message>
    <message>
        <source>Farcast active</source>
        <translation>Farcast aktywny</translation>
    </message>
    <message>
        <source>Game in progress</source>
        <translation>Trwa gra</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>Niedostępny</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>Kelvo Unavailable</source>
        <translation>Kelvo niedostępne</translation>
    </message>
    <message>
        <source>Slow Connection</source>
        <translation>Wolne połączenie</translation>
    </message>
    <message>
        <source>Fair Connection</source>
        <translation>Przeciętne połączenie</translation>
    </message>
    <message>
        <source>Good Connection</source>
        <translation>Dobre połączenie</translation>
    </message>
    <message>
        <source>No computer selected</source>
        <translation>Nie wybrano komputera</translation>
    </message>
    <message>
        <source>Network test not run</source>
        <translation>Test sieci nie został wykonany</translation>
    </message>
    <message>
        <source>This device&apos;s id could not be read, so it has a new one. Every computer it was paired with must be paired again.</source>
        <translation>Nie można odczytać identyfikatora tego urządzenia, więc otrzymało nowy. Każdy komputer, z którym było sparowane, trzeba sparować ponownie.</translation>
    </message>
    <message>
        <source>The old file is kept as %1.</source>
        <translation>Stary plik zachowano jako %1.</translation>
    </message>
    <message>
        <source>Pairing Needed Again</source>
        <translation>Wymagane ponowne parowanie</translation>
    </message>
</context>
<context>
    <name>CPanelPlaceholder</name>
    <message>
        <source>Panel %1</source>
        <translation>Panel %1</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>Zaczynamy</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Wstecz</translation>
    </message>
</context>
<context>
    <name>CPanelSettings</name>
    <message>
        <source>Computer</source>
        <translation>Komputer</translation>
    </message>
    <message>
        <source>Controller</source>
        <translation>Kontroler</translation>
    </message>
    <message>
        <source>VirtualHere</source>
        <translation>VirtualHere</translation>
    </message>
    <message>
        <source>Streaming</source>
        <translation>Strumieniowanie</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Ustawienia</translation>
    </message>
</context>
<context>
    <name>CPanelStreaming</name>
    <message>
        <source>Streaming Settings</source>
        <translation>Ustawienia strumieniowania</translation>
    </message>
    <message>
        <source>Customize</source>
        <translation>Dostosuj</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Test sieci</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Cofnij</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Wskazówka:</translation>
    </message>
    <message>
        <source>Fast optimizes for low latency and high framerate over visual quality and is useful for fast paced games.

Beautiful optimizes for visual quality over responsiveness and is useful for casual games.

Balanced tries to maintain good visual quality while keeping high framerate and low latency.

You can adjust these settings while streaming by going to the Kelvo Farcast settings or opening the Kelvo game overlay.</source>
        <translation>„Szybko” stawia niskie opóźnienie i wysoką liczbę klatek ponad jakość obrazu – przydaje się w dynamicznych grach.

„Ładnie” stawia jakość obrazu ponad responsywność – przydaje się w spokojniejszych grach.

„Zrównoważony” stara się zachować dobrą jakość obrazu przy wysokiej liczbie klatek i niskim opóźnieniu.

Te ustawienia możesz zmienić podczas strumieniowania w ustawieniach Farcast w Kelvo lub w nakładce Kelvo w grze.</translation>
    </message>
    <message>
        <source>Microphone unavailable</source>
        <translation>Mikrofon niedostępny</translation>
    </message>
    <message>
        <source>The microphone isn&apos;t available, disabling microphone streaming.</source>
        <translation>Mikrofon jest niedostępny, strumieniowanie mikrofonu zostaje wyłączone.</translation>
    </message>
    <message>
        <source>7680x4320 (8K)</source>
        <translation>7680x4320 (8K)</translation>
    </message>
    <message>
        <source>3840x2160 (4K)</source>
        <translation>3840x2160 (4K)</translation>
    </message>
    <message>
        <source>2560x1440 (1440p)</source>
        <translation>2560x1440 (1440p)</translation>
    </message>
    <message>
        <source>1920x1080 (1080p)</source>
        <translation>1920x1080 (1080p)</translation>
    </message>
    <message>
        <source>1600x900 (900p)</source>
        <translation>1600x900 (900p)</translation>
    </message>
    <message>
        <source>1280x720 (720p)</source>
        <translation>1280x720 (720p)</translation>
    </message>
    <message>
        <source>852x480 (480p)</source>
        <translation>852x480 (480p)</translation>
    </message>
    <message>
        <source>Automatic (%1x%2)</source>
        <translation>Auto (%1x%2)</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Wyłączone</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Włączone</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Obraz</translation>
    </message>
    <message>
        <source>Fast</source>
        <translation>Szybko</translation>
    </message>
    <message>
        <source>Balanced</source>
        <translation>Zrównoważony</translation>
    </message>
    <message>
        <source>Beautiful</source>
        <translation>Ładnie</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Dźwięk</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Stereo</translation>
    </message>
    <message>
        <source>Quadraphonic (2 front, 2 rear)</source>
        <translation>Kwadrofonia (2 przednie, 2 tylne)</translation>
    </message>
    <message>
        <source>5.1 Surround</source>
        <translation>Dźwięk przestrzenny 5.1</translation>
    </message>
    <message>
        <source>7.1 Surround</source>
        <translation>Dźwięk przestrzenny 7.1</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Mikrofon</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Sterowanie</translation>
    </message>
    <message>
        <source>Window Mode</source>
        <translation>Tryb okna</translation>
    </message>
    <message>
        <source>Fullscreen</source>
        <translation>Pełny ekran</translation>
    </message>
    <message>
        <source>Windowed</source>
        <translation>W oknie</translation>
    </message>
    <message>
        <source>Game Shortcuts</source>
        <translation>Skróty do gier</translation>
    </message>
    <message>
        <source>Launch Mode</source>
        <translation>Tryb uruchamiania</translation>
    </message>
    <message>
        <source>Lounge View</source>
        <translation>Widok salonowy</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>Pulpit</translation>
    </message>
    <message>
        <source>Bandwidth Limit</source>
        <translation>Limit przepustowości</translation>
    </message>
    <message>
        <source>Automatic (recommended)</source>
        <translation>Automatycznie (zalecane)</translation>
    </message>
    <message>
        <source>3 MBit/s</source>
        <translation>3 Mb/s</translation>
    </message>
    <message>
        <source>5 MBit/s</source>
        <translation>5 Mb/s</translation>
    </message>
    <message>
        <source>10 MBit/s</source>
        <translation>10 Mb/s</translation>
    </message>
    <message>
        <source>15 MBit/s</source>
        <translation>15 Mb/s</translation>
    </message>
    <message>
        <source>20 MBit/s</source>
        <translation>20 Mb/s</translation>
    </message>
    <message>
        <source>25 MBit/s</source>
        <translation>25 Mb/s</translation>
    </message>
    <message>
        <source>30 MBit/s</source>
        <translation>30 Mb/s</translation>
    </message>
    <message>
        <source>40 MBit/s</source>
        <translation>40 Mb/s</translation>
    </message>
    <message>
        <source>50 MBit/s</source>
        <translation>50 Mb/s</translation>
    </message>
    <message>
        <source>75 MBit/s</source>
        <translation>75 Mb/s</translation>
    </message>
    <message>
        <source>100 MBit/s</source>
        <translation>100 Mb/s</translation>
    </message>
    <message>
        <source>Unlimited</source>
        <translation>Bez limitu</translation>
    </message>
    <message>
        <source>Framerate Limit</source>
        <translation>Limit klatek</translation>
    </message>
    <message>
        <source>30 FPS</source>
        <translation>30 FPS</translation>
    </message>
    <message>
        <source>50 FPS</source>
        <translation>50 FPS</translation>
    </message>
    <message>
        <source>59.94 FPS</source>
        <translation>59,94 FPS</translation>
    </message>
    <message>
        <source>60 FPS</source>
        <translation>60 FPS</translation>
    </message>
    <message>
        <source>90 FPS</source>
        <translation>90 FPS</translation>
    </message>
    <message>
        <source>120 FPS</source>
        <translation>120 FPS</translation>
    </message>
    <message>
        <source>144 FPS</source>
        <translation>144 FPS</translation>
    </message>
    <message>
        <source>240 FPS</source>
        <translation>240 FPS</translation>
    </message>
    <message>
        <source>Resolution Limit</source>
        <translation>Limit rozdzielczości</translation>
    </message>
    <message>
        <source>Performance Overlay</source>
        <translation>Nakładka wydajności</translation>
    </message>
    <message>
        <source>Show Icons</source>
        <translation>Pokaż ikony</translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation>Pokaż szczegóły</translation>
    </message>
    <message>
        <source>Controller Overlay</source>
        <translation>Nakładka kontrolera</translation>
    </message>
    <message>
        <source>Default Button</source>
        <translation>Przycisk domyślny</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Przycisk Start</translation>
    </message>
    <message>
        <source>Back Button</source>
        <translation>Przycisk Wstecz</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Przycisk Guide</translation>
    </message>
    <message>
        <source>Y Button</source>
        <translation>Przycisk Y</translation>
    </message>
    <message>
        <source>Hardware Decoding</source>
        <translation>Dekodowanie sprzętowe</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>Niedostępne</translation>
    </message>
    <message>
        <source>HEVC Video</source>
        <translation>Obraz HEVC</translation>
    </message>
    <message>
        <source>AV1 Video</source>
        <translation>Obraz AV1</translation>
    </message>
    <message>
        <source>Low Latency Networking</source>
        <translation>Sieć o niskim opóźnieniu</translation>
    </message>
    <message>
        <source>Audio Buffer Size</source>
        <translation>Rozmiar bufora dźwięku</translation>
    </message>
    <message>
        <source>Unspecified</source>
        <translation>Nieokreślony</translation>
    </message>
    <message>
        <source>Automatic (20 ms)</source>
        <translation>Automatycznie (20 ms)</translation>
    </message>
    <message>
        <source>10 ms</source>
        <translation>10 ms</translation>
    </message>
    <message>
        <source>20 ms</source>
        <translation>20 ms</translation>
    </message>
    <message>
        <source>30 ms</source>
        <translation>30 ms</translation>
    </message>
    <message>
        <source>40 ms</source>
        <translation>40 ms</translation>
    </message>
    <message>
        <source>Uncompressed Audio</source>
        <translation>Dźwięk bez kompresji</translation>
    </message>
    <message>
        <source>Automatic (enabled)</source>
        <translation>Automatycznie (włączone)</translation>
    </message>
    <message>
        <source>My Devices</source>
        <translation>Moje urządzenia</translation>
    </message>
    <message>
        <source>All Devices</source>
        <translation>Wszystkie urządzenia</translation>
    </message>
    <message>
        <source>Allow Direct Connection</source>
        <translation>Zezwalaj na połączenie bezpośrednie</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Auto</translation>
    </message>
</context>
<context>
    <name>CPanelSupport</name>
    <message>
        <source>Switch to beta build</source>
        <translation>Przełącz na wersję beta</translation>
    </message>
    <message>
        <source>Switch to public build</source>
        <translation>Przełącz na wersję publiczną</translation>
    </message>
    <message>
        <source>Send feedback to %1</source>
        <translation>Wyślij opinię na adres %1</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Pomoc</translation>
    </message>
    <message>
        <source>Improving Wireless</source>
        <translation>Poprawa łączności bezprzewodowej</translation>
    </message>
    <message>
        <source>Troubleshooting</source>
        <translation>Rozwiązywanie problemów</translation>
    </message>
    <message>
        <source>Community</source>
        <translation>Społeczność</translation>
    </message>
    <message>
        <source>Troubleshoot your device and connect with Kelvo Link users:
%1
</source>
        <translation>Rozwiąż problemy z urządzeniem i porozmawiaj z innymi użytkownikami Kelvo Link:
%1
</translation>
    </message>
    <message>
        <source>Or, simply scan this QR code below with your mobile device:</source>
        <translation>Możesz też po prostu zeskanować poniższy kod QR urządzeniem mobilnym:</translation>
    </message>
    <message>
        <source>Kelvo Link version %1</source>
        <translation>Kelvo Link, wersja %1</translation>
    </message>
    <message>
        <source>No support site set</source>
        <translation>Nie ustawiono witryny pomocy</translation>
    </message>
    <message>
        <source>This link has no address yet. Name the support site as %1 in %2.</source>
        <translation>Ten link nie ma jeszcze adresu. Podaj witrynę pomocy jako %1 w %2.</translation>
    </message>
</context>
<context>
    <name>CPanelVirtualHere</name>
    <message>
        <source>VirtualHere Settings</source>
        <translation>Ustawienia VirtualHere</translation>
    </message>
    <message>
        <source>USB devices such as racing wheels and joysticks can be shared directly with the remote computer using the third party product VirtualHere, available for purchase in the Kelvo Store.</source>
        <translation>Urządzenia USB, takie jak kierownice i joysticki, można udostępniać bezpośrednio zdalnemu komputerowi za pomocą produktu firmy zewnętrznej VirtualHere, dostępnego w sklepie Kelvo Store.</translation>
    </message>
    <message>
        <source>There are no USB devices plugged in.</source>
        <translation>Brak podłączonych urządzeń USB.</translation>
    </message>
    <message>
        <source>Ignored</source>
        <translation>Ignorowane</translation>
    </message>
    <message>
        <source>Shared</source>
        <translation>Udostępniane</translation>
    </message>
</context>
<context>
    <name>CPanelWelcome</name>
    <message>
        <source>Welcome to Kelvo Link</source>
        <translation>Witamy w Kelvo Link</translation>
    </message>
    <message>
        <source>Stream games from your computer with Kelvo.</source>
        <translation>Strumieniuj gry ze swojego komputera z Kelvo.</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>Zaczynamy</translation>
    </message>
</context>
<context>
    <name>CPresetWidget</name>
    <message>
        <source>Default</source>
        <translation>Domyślny</translation>
    </message>
    <message>
        <source>Enhanced 1080p</source>
        <translation>Ulepszony 1080p</translation>
    </message>
    <message>
        <source>Enhanced 4K</source>
        <translation>Ulepszony 4K</translation>
    </message>
</context>
<context>
    <name>CShellApplication</name>
    <message>
        <source>Kelvo Link</source>
        <translation>Kelvo Link</translation>
    </message>
</context>
<context>
    <name>CShellSystem</name>
    <message>
        <source>Touch Controller</source>
        <translation>Kontroler dotykowy</translation>
    </message>
</context>
</TS>
