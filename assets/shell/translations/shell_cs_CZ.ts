<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="cs_CZ" sourcelanguage="en_US">
<context>
    <name>CHostEntry</name>
    <message>
        <source>Done</source>
        <translation>Hotovo</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Zrušit</translation>
    </message>
</context>
<context>
    <name>CPINEntry</name>
    <message>
        <source>Done</source>
        <translation>Hotovo</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Zrušit</translation>
    </message>
</context>
<context>
    <name>CPanelComputers</name>
    <message>
        <source>Scanning for Computers</source>
        <translation>Hledání počítačů</translation>
    </message>
    <message>
        <source>Scanning for computers running Kelvo...</source>
        <translation>Hledání počítačů se spuštěným Kelvo…</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Přeskočit</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Test sítě</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>Hledat znovu</translation>
    </message>
    <message>
        <source>Other Computer</source>
        <translation>Jiný počítač</translation>
    </message>
    <message>
        <source>Connect to Computer</source>
        <translation>Připojit k počítači</translation>
    </message>
    <message>
        <source>Computer Settings</source>
        <translation>Nastavení počítače</translation>
    </message>
    <message>
        <source>Select a computer</source>
        <translation>Vyberte počítač</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.

Visit %1 for help.</source>
        <translation>Nebyly nalezeny žádné počítače se spuštěným Kelvo. Ke spárování s vaším počítačem použijte tlačítko „Jiný počítač“.

Nápovědu najdete na %1.</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Párování</translation>
    </message>
    <message>
        <source>Connecting to Kelvo...</source>
        <translation>Připojování ke Kelvo…</translation>
    </message>
    <message>
        <source>Waiting for PIN...</source>
        <translation>Čekání na PIN…</translation>
    </message>
    <message>
        <source>1. Go to Kelvo and click Kelvo &gt; Settings &gt; Farcast
2. Click on Pair Kelvo Link
3. Enter this PIN to continue</source>
        <translation>1. V Kelvo klikněte na Kelvo &gt; Nastavení &gt; Farcast
2. Klikněte na „Spárovat Kelvo Link“
3. Pokračujte zadáním tohoto PIN</translation>
    </message>
    <message>
        <source>Can&apos;t pair with Kelvo</source>
        <translation>Nelze spárovat s Kelvo</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Tip:</translation>
    </message>
    <message>
        <source>To use the Kelvo Link app, this device needs to be paired with a computer running Kelvo.</source>
        <translation>Chcete-li používat aplikaci Kelvo Link, musí být toto zařízení spárováno s počítačem, na kterém běží Kelvo.</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Autorizace zamítnuta</translation>
    </message>
    <message>
        <source>Remote Kelvo client is not logged in</source>
        <translation>Vzdálený klient Kelvo není přihlášen</translation>
    </message>
    <message>
        <source>Remote Kelvo client is offline</source>
        <translation>Vzdálený klient Kelvo je offline</translation>
    </message>
    <message>
        <source>Remote Kelvo client is currently authorizing another device</source>
        <translation>Vzdálený klient Kelvo právě autorizuje jiné zařízení</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Časový limit autorizace vypršel</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to Kelvo servers</source>
        <translation>Nelze se připojit k serverům Kelvo</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Neznámá chyba</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.</source>
        <translation>Nebyly nalezeny žádné počítače se spuštěným Kelvo. Ke spárování s vaším počítačem použijte tlačítko „Jiný počítač“.</translation>
    </message>
</context>
<context>
    <name>CPanelConnect</name>
    <message>
        <source>Connect</source>
        <translation>Připojit</translation>
    </message>
    <message>
        <source>Enter a numeric PIN to connect to the remote computer</source>
        <translation>Zadejte číselný PIN pro připojení ke vzdálenému počítači</translation>
    </message>
    <message>
        <source>To update security code: Kelvo &gt; Settings &gt; Farcast &gt; Set PIN</source>
        <translation>Změna bezpečnostního kódu: Kelvo &gt; Nastavení &gt; Farcast &gt; Nastavit PIN</translation>
    </message>
    <message>
        <source>Can&apos;t connect to %1</source>
        <translation>Nelze se připojit k %1</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Připojování…</translation>
    </message>
    <message>
        <source>Connecting to %1</source>
        <translation>Připojování k %1</translation>
    </message>
    <message>
        <source>Updating game...</source>
        <translation>Aktualizace hry…</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Párování</translation>
    </message>
    <message>
        <source>Enter the following code into Kelvo running on %1.</source>
        <translation>Zadejte následující kód do Kelvo na počítači %1.</translation>
    </message>
    <message>
        <source>Testing Network</source>
        <translation>Testování sítě</translation>
    </message>
    <message>
        <source>Testing connection to %1 at %2 Mb/s</source>
        <translation>Testování připojení k %1 rychlostí %2 Mb/s</translation>
    </message>
    <message>
        <source>Network Test Failed</source>
        <translation>Test sítě se nezdařil</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to %1 on port %2</source>
        <translation>Nelze se připojit k %1 na portu %2</translation>
    </message>
    <message>
        <source>Network Test Complete</source>
        <translation>Test sítě dokončen</translation>
    </message>
    <message>
        <source>Your network may have trouble streaming. Would you like to optimize your streaming settings for low bandwidth?

You can customize your settings anytime.</source>
        <translation>Vaše síť může mít se streamováním potíže. Chcete optimalizovat nastavení streamování pro nízkou šířku pásma?

Nastavení můžete kdykoli změnit.</translation>
    </message>
    <message>
        <source>Your network is great for streaming. Would you like to optimize your streaming settings for high quality?

You can customize your settings anytime.</source>
        <translation>Vaše síť je pro streamování skvělá. Chcete optimalizovat nastavení streamování pro vysokou kvalitu?

Nastavení můžete kdykoli změnit.</translation>
    </message>
    <message>
        <source>Streaming bandwidth test successful up to %1 Mb/s</source>
        <translation>Test šířky pásma proběhl úspěšně až do %1 Mb/s</translation>
    </message>
    <message>
        <source>Your network looks like it will work well with Kelvo Link.</source>
        <translation>Vypadá to, že vaše síť bude s Kelvo Link fungovat dobře.</translation>
    </message>
    <message>
        <source>Your network may have some quality issues but looks like it will work streaming casual games.</source>
        <translation>Vaše síť může mít určité problémy s kvalitou, ale na streamování nenáročných her by měla stačit.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please use a wired network for the best experience.</source>
        <translation>Vaše síť nemusí s Kelvo Link fungovat dobře. Pro nejlepší zážitek použijte kabelovou síť.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please make sure you&apos;re using a 5 GHz network and are close to the wireless router.</source>
        <translation>Vaše síť nemusí s Kelvo Link fungovat dobře. Ujistěte se, že používáte síť 5 GHz a jste blízko bezdrátového routeru.</translation>
    </message>
    <message>
        <source>(%1% frame loss, %2ms network variance)</source>
        <translation>(ztráta snímků %1 %, kolísání sítě %2 ms)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Zrušit</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Autorizace zamítnuta</translation>
    </message>
    <message>
        <source>Kelvo client is not logged in</source>
        <translation>Klient Kelvo není přihlášen</translation>
    </message>
    <message>
        <source>Kelvo client is offline</source>
        <translation>Klient Kelvo je offline</translation>
    </message>
    <message>
        <source>Kelvo client is currently authorizing another device</source>
        <translation>Klient Kelvo právě autorizuje jiné zařízení</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Časový limit autorizace vypršel</translation>
    </message>
    <message>
        <source>Streaming canceled on the remote computer</source>
        <translation>Streamování bylo na vzdáleném počítači zrušeno</translation>
    </message>
    <message>
        <source>Streaming is disabled in the settings on the remote computer</source>
        <translation>Streamování je v nastavení vzdáleného počítače vypnuto</translation>
    </message>
    <message>
        <source>Streaming requires additional driver installation.

Please follow the Kelvo prompts on the remote computer.</source>
        <translation>Streamování vyžaduje instalaci dalších ovladačů.

Postupujte podle pokynů Kelvo na vzdáleném počítači.</translation>
    </message>
    <message>
        <source>The screen is locked on the remote computer</source>
        <translation>Obrazovka vzdáleného počítače je zamčená</translation>
    </message>
    <message>
        <source>Kelvo client is currently broadcasting a video stream</source>
        <translation>Klient Kelvo právě vysílá video</translation>
    </message>
    <message>
        <source>Kelvo client is currently in VR mode</source>
        <translation>Klient Kelvo je právě v režimu VR</translation>
    </message>
    <message>
        <source>Kelvo Link Anywhere is not currently available</source>
        <translation>Kelvo Link Anywhere není momentálně k dispozici</translation>
    </message>
    <message>
        <source>Couldn&apos;t start streaming on the remote computer</source>
        <translation>Na vzdáleném počítači nelze spustit streamování</translation>
    </message>
    <message>
        <source>Quick launch isn&apos;t possible.

Start streaming normally and then launch the game from Kelvo.</source>
        <translation>Rychlé spuštění není možné.

Spusťte streamování obvyklým způsobem a poté spusťte hru z Kelvo.</translation>
    </message>
    <message>
        <source>Please make sure it is turned on and Kelvo is running.</source>
        <translation>Ujistěte se, že je počítač zapnutý a že je spuštěno Kelvo.</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Neznámá chyba</translation>
    </message>
    <message>
        <source>Bummer...</source>
        <translation>Škoda…</translation>
    </message>
    <message>
        <source>Oh snap!</source>
        <translation>Jejda!</translation>
    </message>
    <message>
        <source>Darn...</source>
        <translation>Sakra…</translation>
    </message>
    <message>
        <source>Okay...</source>
        <translation>No dobře…</translation>
    </message>
    <message>
        <source>Hmm...</source>
        <translation>Hmm…</translation>
    </message>
    <message>
        <source>Not bad...</source>
        <translation>Není to špatné…</translation>
    </message>
    <message>
        <source>Fantastic!</source>
        <translation>Fantastické!</translation>
    </message>
    <message>
        <source>Awesome!</source>
        <translation>Úžasné!</translation>
    </message>
    <message>
        <source>Great!</source>
        <translation>Skvělé!</translation>
    </message>
    <message>
        <source>The session key file could not be written to %1.</source>
        <translation>Soubor s klíčem relace se nepodařilo zapsat do %1.</translation>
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
        <translation>Křížek</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>Kolečko</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Square</source>
        <translation>Čtvereček</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Triangle</source>
        <translation>Trojúhelník</translation>
    </message>
    <message>
        <source>Back or Menu Button</source>
        <translation>Tlačítko Zpět nebo Nabídka</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Tlačítko Guide</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Tlačítko Start</translation>
    </message>
    <message>
        <source>Left Thumbstick Button</source>
        <translation>Tlačítko levé páčky</translation>
    </message>
    <message>
        <source>Right Thumbstick Button</source>
        <translation>Tlačítko pravé páčky</translation>
    </message>
    <message>
        <source>Left Shoulder Button</source>
        <translation>Levé horní tlačítko</translation>
    </message>
    <message>
        <source>Right Shoulder Button</source>
        <translation>Pravé horní tlačítko</translation>
    </message>
    <message>
        <source>D-Pad (Up)</source>
        <translation>Směrový ovladač (nahoru)</translation>
    </message>
    <message>
        <source>D-Pad (Down)</source>
        <translation>Směrový ovladač (dolů)</translation>
    </message>
    <message>
        <source>D-Pad (Left)</source>
        <translation>Směrový ovladač (doleva)</translation>
    </message>
    <message>
        <source>D-Pad (Right)</source>
        <translation>Směrový ovladač (doprava)</translation>
    </message>
    <message>
        <source>Extra Button</source>
        <translation>Další tlačítko</translation>
    </message>
    <message>
        <source>Primary Right Paddle</source>
        <translation>První pravé pádlo</translation>
    </message>
    <message>
        <source>Primary Left Paddle</source>
        <translation>První levé pádlo</translation>
    </message>
    <message>
        <source>Secondary Right Paddle</source>
        <translation>Druhé pravé pádlo</translation>
    </message>
    <message>
        <source>Secondary Left Paddle</source>
        <translation>Druhé levé pádlo</translation>
    </message>
    <message>
        <source>Left Thumbstick (Left)</source>
        <translation>Levá páčka (doleva)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Right)</source>
        <translation>Levá páčka (doprava)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Up)</source>
        <translation>Levá páčka (nahoru)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Down)</source>
        <translation>Levá páčka (dolů)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Left)</source>
        <translation>Pravá páčka (doleva)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Right)</source>
        <translation>Pravá páčka (doprava)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Up)</source>
        <translation>Pravá páčka (nahoru)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Down)</source>
        <translation>Pravá páčka (dolů)</translation>
    </message>
    <message>
        <source>Left Trigger</source>
        <translation>Levá spoušť</translation>
    </message>
    <message>
        <source>Right Trigger</source>
        <translation>Pravá spoušť</translation>
    </message>
    <message>
        <source>Controller Settings</source>
        <translation>Nastavení ovladače</translation>
    </message>
    <message>
        <source>Select a controller</source>
        <translation>Vyberte ovladač</translation>
    </message>
    <message>
        <source>No controllers connected</source>
        <translation>Nejsou připojeny žádné ovladače</translation>
    </message>
    <message>
        <source>Pair Controller</source>
        <translation>Spárovat ovladač</translation>
    </message>
    <message>
        <source>Test Controller</source>
        <translation>Otestovat ovladač</translation>
    </message>
    <message>
        <source>Setup Controller</source>
        <translation>Nastavit ovladač</translation>
    </message>
    <message>
        <source>Pair a Kelvo Controller</source>
        <translation>Spárovat Kelvo Controller</translation>
    </message>
    <message>
        <source>Pair other controllers</source>
        <translation>Spárovat jiné ovladače</translation>
    </message>
    <message>
        <source>Pair Kelvo Controller</source>
        <translation>Párování Kelvo Controller</translation>
    </message>
    <message>
        <source>To pair via Bluetooth, turn off your Kelvo Controller by pressing and holding the Kelvo button.</source>
        <translation>Chcete-li párovat přes Bluetooth, vypněte Kelvo Controller podržením tlačítka Kelvo.</translation>
    </message>
    <message>
        <source>Then turn it on while holding the Kelvo + B + R1 buttons for about 4 seconds until the controller chimes. The LED will rapidly blink with double blue pulses to indicate it is ready to pair.</source>
        <translation>Poté jej zapněte podržením tlačítek Kelvo + B + R1 po dobu asi 4 sekund, dokud ovladač nezazvoní. Kontrolka začne rychle blikat dvojitými modrými záblesky na znamení, že je připraven ke spárování.</translation>
    </message>
    <message>
        <source>Go to your device&apos;s Bluetooth settings and find the Kelvo Controller. It will identify itself as &apos;Kelvo Ctrl (BT) FXA...&apos;</source>
        <translation>Otevřete nastavení Bluetooth zařízení a vyhledejte Kelvo Controller. Zobrazí se jako &apos;Kelvo Ctrl (BT) FXA...&apos;</translation>
    </message>
    <message>
        <source>Pair Game Controller</source>
        <translation>Párování herního ovladače</translation>
    </message>
    <message>
        <source>Please refer to your controller&apos;s instructions to learn how to pair it with your device.</source>
        <translation>Jak ovladač spárovat se zařízením, zjistíte v jeho návodu.</translation>
    </message>
    <message>
        <source>This may include putting your controller into pairing mode, going to your device&apos;s Bluetooth settings, and connecting to the controller.</source>
        <translation>Obvykle je třeba přepnout ovladač do režimu párování, otevřít nastavení Bluetooth zařízení a připojit se k ovladači.</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Tip:</translation>
    </message>
    <message>
        <source>The Kelvo Link app works with Kelvo Controllers as well as any other Bluetooth gamepad that is compatible with your device.</source>
        <translation>Aplikace Kelvo Link funguje s ovladači Kelvo Controller i s jakýmkoli jiným gamepadem Bluetooth kompatibilním s vaším zařízením.</translation>
    </message>
    <message>
        <source>Controllers reset</source>
        <translation>Ovladače resetovány</translation>
    </message>
    <message>
        <source>Controller mappings have been reset to default.</source>
        <translation>Přiřazení tlačítek ovladačů bylo obnoveno na výchozí.</translation>
    </message>
    <message>
        <source>Test mapping for %1</source>
        <translation>Test přiřazení: %1</translation>
    </message>
    <message>
        <source>Setup mapping for %1</source>
        <translation>Nastavení přiřazení: %1</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Přeskočit</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zpět</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Začít znovu</translation>
    </message>
    <message>
        <source>Currently binding: %1</source>
        <translation>Přiřazuje se: %1</translation>
    </message>
    <message>
        <source>Press %1 twice to end the test</source>
        <translation>Test ukončíte dvojím stisknutím %1</translation>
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
        <translation>Zrušit</translation>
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
        <translation>Streamujte hry ze svého počítače s Kelvo.</translation>
    </message>
    <message>
        <source>Start Playing</source>
        <translation>Začít hrát</translation>
    </message>
    <message>
        <source>Warning: Unsupported Device</source>
        <translation>Upozornění: Nepodporované zařízení</translation>
    </message>
    <message>
        <source>This device (%1) doesn&apos;t have the network performance to stream Kelvo games.</source>
        <translation>Toto zařízení (%1) nemá dostatečný síťový výkon pro streamování her Kelvo.</translation>
    </message>
    <message>
        <source>Warning: Unknown Device</source>
        <translation>Upozornění: Neznámé zařízení</translation>
    </message>
    <message>
        <source>Kelvo Link performance hasn&apos;t been verified on this device (%1), so it may not perform well.</source>
        <translation>Výkon Kelvo Link nebyl na tomto zařízení (%1) ověřen, takže nemusí fungovat dobře.</translation>
    </message>
    <message>
        <source>Checking...</source>
        <translation>Kontrola…</translation>
    </message>
    <message>
        <source>No Controller Detected</source>
        <translation>Nebyl zjištěn žádný ovladač</translation>
    </message>
    <message>
        <source>Network Test Ready</source>
        <translation>Test sítě je k dispozici</translation>
    </message>
    <message>
        <source>Unsupported</source>
        <translation>Nepodporováno</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Vypnuto</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>Zamčeno</translation>
    </message>
    <message>
        <source>VR Mode</source>
        <translation>Režim VR</translation>
    </message>
    <message>
        <source>Farcast active</source>
        <translation>Farcast aktivní</translation>
    </message>
    <message>
        <source>Game in progress</source>
        <translation>Probíhá hra</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>Nedostupné</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>Kelvo Unavailable</source>
        <translation>Kelvo nedostupné</translation>
    </message>
    <message>
        <source>Slow Connection</source>
        <translation>Pomalé připojení</translation>
    </message>
    <message>
        <source>Fair Connection</source>
        <translation>Průměrné připojení</translation>
    </message>
    <message>
        <source>Good Connection</source>
        <translation>Dobré připojení</translation>
    </message>
    <message>
        <source>No computer selected</source>
        <translation>Není vybrán žádný počítač</translation>
    </message>
    <message>
        <source>Network test not run</source>
        <translation>Test sítě nebyl spuštěn</translation>
    </message>
    <message>
        <source>This device&apos;s id could not be read, so it has a new one. Every computer it was paired with must be paired again.</source>
        <translation>ID tohoto zařízení nebylo možné přečíst, proto dostalo nové. Každý počítač, se kterým bylo spárováno, je nutné spárovat znovu.</translation>
    </message>
    <message>
        <source>The old file is kept as %1.</source>
        <translation>Původní soubor je uložen jako %1.</translation>
    </message>
    <message>
        <source>Pairing Needed Again</source>
        <translation>Je nutné znovu spárovat</translation>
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
        <translation>Začínáme</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zpět</translation>
    </message>
</context>
<context>
    <name>CPanelSettings</name>
    <message>
        <source>Computer</source>
        <translation>Počítač</translation>
    </message>
    <message>
        <source>Controller</source>
        <translation>Ovladač</translation>
    </message>
    <message>
        <source>VirtualHere</source>
        <translation>VirtualHere</translation>
    </message>
    <message>
        <source>Streaming</source>
        <translation>Streamování</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Nastavení</translation>
    </message>
</context>
<context>
    <name>CPanelStreaming</name>
    <message>
        <source>Streaming Settings</source>
        <translation>Nastavení streamování</translation>
    </message>
    <message>
        <source>Customize</source>
        <translation>Přizpůsobit</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Test sítě</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Vrátit zpět</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Tip:</translation>
    </message>
    <message>
        <source>Fast optimizes for low latency and high framerate over visual quality and is useful for fast paced games.

Beautiful optimizes for visual quality over responsiveness and is useful for casual games.

Balanced tries to maintain good visual quality while keeping high framerate and low latency.

You can adjust these settings while streaming by going to the Kelvo Farcast settings or opening the Kelvo game overlay.</source>
        <translation>„Rychlé“ upřednostňuje nízkou latenci a vysokou snímkovou frekvenci před kvalitou obrazu a hodí se pro rychlé hry.

„Krásné“ upřednostňuje kvalitu obrazu před odezvou a hodí se pro nenáročné hry.

„Vyvážené“ se snaží zachovat dobrou kvalitu obrazu při vysoké snímkové frekvenci a nízké latenci.

Tato nastavení můžete během streamování změnit v nastavení Farcast v Kelvo nebo v herním překryvu Kelvo.</translation>
    </message>
    <message>
        <source>Microphone unavailable</source>
        <translation>Mikrofon není k dispozici</translation>
    </message>
    <message>
        <source>The microphone isn&apos;t available, disabling microphone streaming.</source>
        <translation>Mikrofon není k dispozici, streamování mikrofonu se vypíná.</translation>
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
        <translation>Automaticky (%1x%2)</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Vypnuto</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Zapnuto</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Fast</source>
        <translation>Rychlé</translation>
    </message>
    <message>
        <source>Balanced</source>
        <translation>Vyvážené</translation>
    </message>
    <message>
        <source>Beautiful</source>
        <translation>Krásné</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Zvuk</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Stereo</translation>
    </message>
    <message>
        <source>Quadraphonic (2 front, 2 rear)</source>
        <translation>Kvadrofonie (2 přední, 2 zadní)</translation>
    </message>
    <message>
        <source>5.1 Surround</source>
        <translation>Prostorový zvuk 5.1</translation>
    </message>
    <message>
        <source>7.1 Surround</source>
        <translation>Prostorový zvuk 7.1</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Mikrofon</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Ovládání</translation>
    </message>
    <message>
        <source>Window Mode</source>
        <translation>Režim okna</translation>
    </message>
    <message>
        <source>Fullscreen</source>
        <translation>Celá obrazovka</translation>
    </message>
    <message>
        <source>Windowed</source>
        <translation>V okně</translation>
    </message>
    <message>
        <source>Game Shortcuts</source>
        <translation>Zástupci her</translation>
    </message>
    <message>
        <source>Launch Mode</source>
        <translation>Režim spuštění</translation>
    </message>
    <message>
        <source>Lounge View</source>
        <translation>Obývákový režim</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>Plocha</translation>
    </message>
    <message>
        <source>Bandwidth Limit</source>
        <translation>Limit šířky pásma</translation>
    </message>
    <message>
        <source>Automatic (recommended)</source>
        <translation>Automaticky (doporučeno)</translation>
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
        <translation>Bez omezení</translation>
    </message>
    <message>
        <source>Framerate Limit</source>
        <translation>Limit snímků</translation>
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
        <translation>Limit rozlišení</translation>
    </message>
    <message>
        <source>Performance Overlay</source>
        <translation>Překryv výkonu</translation>
    </message>
    <message>
        <source>Show Icons</source>
        <translation>Zobrazit ikony</translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation>Zobrazit podrobnosti</translation>
    </message>
    <message>
        <source>Controller Overlay</source>
        <translation>Překryv ovladače</translation>
    </message>
    <message>
        <source>Default Button</source>
        <translation>Výchozí tlačítko</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Tlačítko Start</translation>
    </message>
    <message>
        <source>Back Button</source>
        <translation>Tlačítko Zpět</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Tlačítko Guide</translation>
    </message>
    <message>
        <source>Y Button</source>
        <translation>Tlačítko Y</translation>
    </message>
    <message>
        <source>Hardware Decoding</source>
        <translation>Hardwarové dekódování</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>Není k dispozici</translation>
    </message>
    <message>
        <source>HEVC Video</source>
        <translation>Video HEVC</translation>
    </message>
    <message>
        <source>AV1 Video</source>
        <translation>Video AV1</translation>
    </message>
    <message>
        <source>Low Latency Networking</source>
        <translation>Síť s nízkou latencí</translation>
    </message>
    <message>
        <source>Audio Buffer Size</source>
        <translation>Velikost zvukové vyrovnávací paměti</translation>
    </message>
    <message>
        <source>Unspecified</source>
        <translation>Neurčeno</translation>
    </message>
    <message>
        <source>Automatic (20 ms)</source>
        <translation>Automaticky (20 ms)</translation>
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
        <translation>Nekomprimovaný zvuk</translation>
    </message>
    <message>
        <source>Automatic (enabled)</source>
        <translation>Automaticky (zapnuto)</translation>
    </message>
    <message>
        <source>My Devices</source>
        <translation>Moje zařízení</translation>
    </message>
    <message>
        <source>All Devices</source>
        <translation>Všechna zařízení</translation>
    </message>
    <message>
        <source>Allow Direct Connection</source>
        <translation>Povolit přímé připojení</translation>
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
        <translation>Přepnout na betaverzi</translation>
    </message>
    <message>
        <source>Switch to public build</source>
        <translation>Přepnout na veřejnou verzi</translation>
    </message>
    <message>
        <source>Send feedback to %1</source>
        <translation>Zpětnou vazbu posílejte na %1</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Podpora</translation>
    </message>
    <message>
        <source>Improving Wireless</source>
        <translation>Zlepšení bezdrátového připojení</translation>
    </message>
    <message>
        <source>Troubleshooting</source>
        <translation>Řešení potíží</translation>
    </message>
    <message>
        <source>Community</source>
        <translation>Komunita</translation>
    </message>
    <message>
        <source>Troubleshoot your device and connect with Kelvo Link users:
%1
</source>
        <translation>Vyřešte potíže se zařízením a spojte se s dalšími uživateli Kelvo Link:
%1
</translation>
    </message>
    <message>
        <source>Or, simply scan this QR code below with your mobile device:</source>
        <translation>Nebo jednoduše naskenujte tento QR kód mobilním zařízením:</translation>
    </message>
    <message>
        <source>Kelvo Link version %1</source>
        <translation>Kelvo Link verze %1</translation>
    </message>
    <message>
        <source>No support site set</source>
        <translation>Web podpory není nastaven</translation>
    </message>
    <message>
        <source>This link has no address yet. Name the support site as %1 in %2.</source>
        <translation>Tento odkaz zatím nemá adresu. Zadejte web podpory jako %1 v %2.</translation>
    </message>
</context>
<context>
    <name>CPanelVirtualHere</name>
    <message>
        <source>VirtualHere Settings</source>
        <translation>Nastavení VirtualHere</translation>
    </message>
    <message>
        <source>USB devices such as racing wheels and joysticks can be shared directly with the remote computer using the third party product VirtualHere, available for purchase in the Kelvo Store.</source>
        <translation>Zařízení USB, jako jsou volanty a joysticky, lze sdílet přímo se vzdáleným počítačem pomocí produktu třetí strany VirtualHere, který lze zakoupit v Kelvo Store.</translation>
    </message>
    <message>
        <source>There are no USB devices plugged in.</source>
        <translation>Nejsou připojena žádná zařízení USB.</translation>
    </message>
    <message>
        <source>Ignored</source>
        <translation>Ignorováno</translation>
    </message>
    <message>
        <source>Shared</source>
        <translation>Sdíleno</translation>
    </message>
</context>
<context>
    <name>CPanelWelcome</name>
    <message>
        <source>Welcome to Kelvo Link</source>
        <translation>Vítejte v Kelvo Link</translation>
    </message>
    <message>
        <source>Stream games from your computer with Kelvo.</source>
        <translation>Streamujte hry ze svého počítače s Kelvo.</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>Začínáme</translation>
    </message>
</context>
<context>
    <name>CPresetWidget</name>
    <message>
        <source>Default</source>
        <translation>Výchozí</translation>
    </message>
    <message>
        <source>Enhanced 1080p</source>
        <translation>Vylepšené 1080p</translation>
    </message>
    <message>
        <source>Enhanced 4K</source>
        <translation>Vylepšené 4K</translation>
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
        <translation>Dotykový ovladač</translation>
    </message>
</context>
</TS>
