<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ro_RO" sourcelanguage="en_US">
<context>
    <name>CHostEntry</name>
    <message>
        <source>Done</source>
        <translation>Gata</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Anulare</translation>
    </message>
</context>
<context>
    <name>CPINEntry</name>
    <message>
        <source>Done</source>
        <translation>Gata</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Anulare</translation>
    </message>
</context>
<context>
    <name>CPanelComputers</name>
    <message>
        <source>Scanning for Computers</source>
        <translation>Se caută computere</translation>
    </message>
    <message>
        <source>Scanning for computers running Kelvo...</source>
        <translation>Se caută computere care rulează Kelvo…</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Omite</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Test de rețea</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>Caută din nou</translation>
    </message>
    <message>
        <source>Other Computer</source>
        <translation>Alt computer</translation>
    </message>
    <message>
        <source>Connect to Computer</source>
        <translation>Conectare la computer</translation>
    </message>
    <message>
        <source>Computer Settings</source>
        <translation>Setări computer</translation>
    </message>
    <message>
        <source>Select a computer</source>
        <translation>Selectați un computer</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.

Visit %1 for help.</source>
        <translation>Nu s-a găsit niciun computer care rulează Kelvo. Folosiți butonul „Alt computer” pentru a asocia computerul.

Vizitați %1 pentru ajutor.</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Asociere</translation>
    </message>
    <message>
        <source>Connecting to Kelvo...</source>
        <translation>Se conectează la Kelvo…</translation>
    </message>
    <message>
        <source>Waiting for PIN...</source>
        <translation>Se așteaptă codul PIN…</translation>
    </message>
    <message>
        <source>1. Go to Kelvo and click Kelvo &gt; Settings &gt; Farcast
2. Click on Pair Kelvo Link
3. Enter this PIN to continue</source>
        <translation>1. Deschideți Kelvo și faceți clic pe Kelvo &gt; Setări &gt; Farcast
2. Faceți clic pe Asociere Kelvo Link
3. Introduceți acest PIN pentru a continua</translation>
    </message>
    <message>
        <source>Can&apos;t pair with Kelvo</source>
        <translation>Asocierea cu Kelvo nu este posibilă</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Sfat:</translation>
    </message>
    <message>
        <source>To use the Kelvo Link app, this device needs to be paired with a computer running Kelvo.</source>
        <translation>Pentru a folosi aplicația Kelvo Link, acest dispozitiv trebuie asociat cu un computer care rulează Kelvo.</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Autorizare refuzată</translation>
    </message>
    <message>
        <source>Remote Kelvo client is not logged in</source>
        <translation>Clientul Kelvo de la distanță nu este conectat la cont</translation>
    </message>
    <message>
        <source>Remote Kelvo client is offline</source>
        <translation>Clientul Kelvo de la distanță este offline</translation>
    </message>
    <message>
        <source>Remote Kelvo client is currently authorizing another device</source>
        <translation>Clientul Kelvo de la distanță autorizează în prezent alt dispozitiv</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Timpul pentru autorizare a expirat</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to Kelvo servers</source>
        <translation>Nu s-a putut realiza conexiunea la serverele Kelvo</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Eroare necunoscută</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.</source>
        <translation>Nu s-a găsit niciun computer care rulează Kelvo. Folosiți butonul „Alt computer” pentru a asocia computerul.</translation>
    </message>
</context>
<context>
    <name>CPanelConnect</name>
    <message>
        <source>Connect</source>
        <translation>Conectare</translation>
    </message>
    <message>
        <source>Enter a numeric PIN to connect to the remote computer</source>
        <translation>Introduceți un PIN numeric pentru a vă conecta la computerul de la distanță</translation>
    </message>
    <message>
        <source>To update security code: Kelvo &gt; Settings &gt; Farcast &gt; Set PIN</source>
        <translation>Pentru a schimba codul de securitate: Kelvo &gt; Setări &gt; Farcast &gt; Setare PIN</translation>
    </message>
    <message>
        <source>Can&apos;t connect to %1</source>
        <translation>Nu se poate realiza conexiunea la %1</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Se conectează…</translation>
    </message>
    <message>
        <source>Connecting to %1</source>
        <translation>Se conectează la %1</translation>
    </message>
    <message>
        <source>Updating game...</source>
        <translation>Se actualizează jocul…</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Asociere</translation>
    </message>
    <message>
        <source>Enter the following code into Kelvo running on %1.</source>
        <translation>Introduceți următorul cod în Kelvo, pe computerul %1.</translation>
    </message>
    <message>
        <source>Testing Network</source>
        <translation>Se testează rețeaua</translation>
    </message>
    <message>
        <source>Testing connection to %1 at %2 Mb/s</source>
        <translation>Se testează conexiunea la %1 la %2 Mbps</translation>
    </message>
    <message>
        <source>Network Test Failed</source>
        <translation>Testul de rețea a eșuat</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to %1 on port %2</source>
        <translation>Nu s-a putut realiza conexiunea la %1 pe portul %2</translation>
    </message>
    <message>
        <source>Network Test Complete</source>
        <translation>Testul de rețea s-a încheiat</translation>
    </message>
    <message>
        <source>Your network may have trouble streaming. Would you like to optimize your streaming settings for low bandwidth?

You can customize your settings anytime.</source>
        <translation>Rețeaua dvs. poate avea probleme la streaming. Doriți să optimizați setările de streaming pentru lățime de bandă redusă?

Puteți personaliza setările oricând.</translation>
    </message>
    <message>
        <source>Your network is great for streaming. Would you like to optimize your streaming settings for high quality?

You can customize your settings anytime.</source>
        <translation>Rețeaua dvs. este excelentă pentru streaming. Doriți să optimizați setările de streaming pentru calitate înaltă?

Puteți personaliza setările oricând.</translation>
    </message>
    <message>
        <source>Streaming bandwidth test successful up to %1 Mb/s</source>
        <translation>Testul lățimii de bandă pentru streaming a reușit până la %1 Mbps</translation>
    </message>
    <message>
        <source>Your network looks like it will work well with Kelvo Link.</source>
        <translation>Se pare că rețeaua dvs. va funcționa bine cu Kelvo Link.</translation>
    </message>
    <message>
        <source>Your network may have some quality issues but looks like it will work streaming casual games.</source>
        <translation>Rețeaua dvs. poate avea unele probleme de calitate, dar pare suficientă pentru streamingul jocurilor casual.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please use a wired network for the best experience.</source>
        <translation>Este posibil ca rețeaua dvs. să nu funcționeze bine cu Kelvo Link. Folosiți o rețea prin cablu pentru cea mai bună experiență.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please make sure you&apos;re using a 5 GHz network and are close to the wireless router.</source>
        <translation>Este posibil ca rețeaua dvs. să nu funcționeze bine cu Kelvo Link. Asigurați-vă că folosiți o rețea de 5 GHz și că sunteți aproape de routerul wireless.</translation>
    </message>
    <message>
        <source>(%1% frame loss, %2ms network variance)</source>
        <translation>(%1% cadre pierdute, variație a rețelei de %2 ms)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Anulare</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Autorizare refuzată</translation>
    </message>
    <message>
        <source>Kelvo client is not logged in</source>
        <translation>Clientul Kelvo nu este conectat la cont</translation>
    </message>
    <message>
        <source>Kelvo client is offline</source>
        <translation>Clientul Kelvo este offline</translation>
    </message>
    <message>
        <source>Kelvo client is currently authorizing another device</source>
        <translation>Clientul Kelvo autorizează în prezent alt dispozitiv</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Timpul pentru autorizare a expirat</translation>
    </message>
    <message>
        <source>Streaming canceled on the remote computer</source>
        <translation>Streamingul a fost anulat pe computerul de la distanță</translation>
    </message>
    <message>
        <source>Streaming is disabled in the settings on the remote computer</source>
        <translation>Streamingul este dezactivat în setările computerului de la distanță</translation>
    </message>
    <message>
        <source>Streaming requires additional driver installation.

Please follow the Kelvo prompts on the remote computer.</source>
        <translation>Streamingul necesită instalarea unor drivere suplimentare.

Urmați instrucțiunile Kelvo de pe computerul de la distanță.</translation>
    </message>
    <message>
        <source>The screen is locked on the remote computer</source>
        <translation>Ecranul computerului de la distanță este blocat</translation>
    </message>
    <message>
        <source>Kelvo client is currently broadcasting a video stream</source>
        <translation>Clientul Kelvo transmite în prezent un stream video</translation>
    </message>
    <message>
        <source>Kelvo client is currently in VR mode</source>
        <translation>Clientul Kelvo este în prezent în modul VR</translation>
    </message>
    <message>
        <source>Kelvo Link Anywhere is not currently available</source>
        <translation>Kelvo Link Anywhere nu este disponibil momentan</translation>
    </message>
    <message>
        <source>Couldn&apos;t start streaming on the remote computer</source>
        <translation>Nu s-a putut porni streamingul pe computerul de la distanță</translation>
    </message>
    <message>
        <source>Quick launch isn&apos;t possible.

Start streaming normally and then launch the game from Kelvo.</source>
        <translation>Lansarea rapidă nu este posibilă.

Porniți streamingul în mod obișnuit, apoi lansați jocul din Kelvo.</translation>
    </message>
    <message>
        <source>Please make sure it is turned on and Kelvo is running.</source>
        <translation>Asigurați-vă că computerul este pornit și că Kelvo rulează.</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Eroare necunoscută</translation>
    </message>
    <message>
        <source>Bummer...</source>
        <translation>Păcat…</translation>
    </message>
    <message>
        <source>Oh snap!</source>
        <translation>Vai!</translation>
    </message>
    <message>
        <source>Darn...</source>
        <translation>Ce ghinion…</translation>
    </message>
    <message>
        <source>Okay...</source>
        <translation>Merge…</translation>
    </message>
    <message>
        <source>Hmm...</source>
        <translation>Hmm…</translation>
    </message>
    <message>
        <source>Not bad...</source>
        <translation>Nu e rău…</translation>
    </message>
    <message>
        <source>Fantastic!</source>
        <translation>Fantastic!</translation>
    </message>
    <message>
        <source>Awesome!</source>
        <translation>Super!</translation>
    </message>
    <message>
        <source>Great!</source>
        <translation>Excelent!</translation>
    </message>
    <message>
        <source>The session key file could not be written to %1.</source>
        <translation>Fișierul cu cheia sesiunii nu a putut fi scris în %1.</translation>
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
        <translation>Cruce</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>Cerc</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Square</source>
        <translation>Pătrat</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Triangle</source>
        <translation>Triunghi</translation>
    </message>
    <message>
        <source>Back or Menu Button</source>
        <translation>Butonul Înapoi sau Meniu</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Butonul Guide</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Butonul Start</translation>
    </message>
    <message>
        <source>Left Thumbstick Button</source>
        <translation>Butonul stickului stâng</translation>
    </message>
    <message>
        <source>Right Thumbstick Button</source>
        <translation>Butonul stickului drept</translation>
    </message>
    <message>
        <source>Left Shoulder Button</source>
        <translation>Butonul umăr stânga</translation>
    </message>
    <message>
        <source>Right Shoulder Button</source>
        <translation>Butonul umăr dreapta</translation>
    </message>
    <message>
        <source>D-Pad (Up)</source>
        <translation>D-Pad (sus)</translation>
    </message>
    <message>
        <source>D-Pad (Down)</source>
        <translation>D-Pad (jos)</translation>
    </message>
    <message>
        <source>D-Pad (Left)</source>
        <translation>D-Pad (stânga)</translation>
    </message>
    <message>
        <source>D-Pad (Right)</source>
        <translation>D-Pad (dreapta)</translation>
    </message>
    <message>
        <source>Extra Button</source>
        <translation>Buton suplimentar</translation>
    </message>
    <message>
        <source>Primary Right Paddle</source>
        <translation>Paletă dreapta principală</translation>
    </message>
    <message>
        <source>Primary Left Paddle</source>
        <translation>Paletă stânga principală</translation>
    </message>
    <message>
        <source>Secondary Right Paddle</source>
        <translation>Paletă dreapta secundară</translation>
    </message>
    <message>
        <source>Secondary Left Paddle</source>
        <translation>Paletă stânga secundară</translation>
    </message>
    <message>
        <source>Left Thumbstick (Left)</source>
        <translation>Stick stâng (stânga)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Right)</source>
        <translation>Stick stâng (dreapta)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Up)</source>
        <translation>Stick stâng (sus)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Down)</source>
        <translation>Stick stâng (jos)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Left)</source>
        <translation>Stick drept (stânga)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Right)</source>
        <translation>Stick drept (dreapta)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Up)</source>
        <translation>Stick drept (sus)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Down)</source>
        <translation>Stick drept (jos)</translation>
    </message>
    <message>
        <source>Left Trigger</source>
        <translation>Trăgaci stânga</translation>
    </message>
    <message>
        <source>Right Trigger</source>
        <translation>Trăgaci dreapta</translation>
    </message>
    <message>
        <source>Controller Settings</source>
        <translation>Setări controler</translation>
    </message>
    <message>
        <source>Select a controller</source>
        <translation>Selectați un controler</translation>
    </message>
    <message>
        <source>No controllers connected</source>
        <translation>Niciun controler conectat</translation>
    </message>
    <message>
        <source>Pair Controller</source>
        <translation>Asociere controler</translation>
    </message>
    <message>
        <source>Test Controller</source>
        <translation>Testare controler</translation>
    </message>
    <message>
        <source>Setup Controller</source>
        <translation>Configurare controler</translation>
    </message>
    <message>
        <source>Pair a Kelvo Controller</source>
        <translation>Asociați un Kelvo Controller</translation>
    </message>
    <message>
        <source>Pair other controllers</source>
        <translation>Asociați alte controlere</translation>
    </message>
    <message>
        <source>Pair Kelvo Controller</source>
        <translation>Asociere Kelvo Controller</translation>
    </message>
    <message>
        <source>To pair via Bluetooth, turn off your Kelvo Controller by pressing and holding the Kelvo button.</source>
        <translation>Pentru asociere prin Bluetooth, opriți Kelvo Controller ținând apăsat butonul Kelvo.</translation>
    </message>
    <message>
        <source>Then turn it on while holding the Kelvo + B + R1 buttons for about 4 seconds until the controller chimes. The LED will rapidly blink with double blue pulses to indicate it is ready to pair.</source>
        <translation>Apoi porniți-l ținând apăsate butoanele Kelvo + B + R1 aproximativ 4 secunde, până când controlerul emite un sunet. LED-ul va clipi rapid cu impulsuri duble albastre pentru a indica faptul că este gata de asociere.</translation>
    </message>
    <message>
        <source>Go to your device&apos;s Bluetooth settings and find the Kelvo Controller. It will identify itself as &apos;Kelvo Ctrl (BT) FXA...&apos;</source>
        <translation>Deschideți setările Bluetooth ale dispozitivului și găsiți Kelvo Controller. Acesta va apărea ca &apos;Kelvo Ctrl (BT) FXA...&apos;</translation>
    </message>
    <message>
        <source>Pair Game Controller</source>
        <translation>Asociere controler de joc</translation>
    </message>
    <message>
        <source>Please refer to your controller&apos;s instructions to learn how to pair it with your device.</source>
        <translation>Consultați instrucțiunile controlerului pentru a afla cum îl puteți asocia cu dispozitivul dvs.</translation>
    </message>
    <message>
        <source>This may include putting your controller into pairing mode, going to your device&apos;s Bluetooth settings, and connecting to the controller.</source>
        <translation>Aceasta poate include trecerea controlerului în modul de asociere, deschiderea setărilor Bluetooth ale dispozitivului și conectarea la controler.</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Sfat:</translation>
    </message>
    <message>
        <source>The Kelvo Link app works with Kelvo Controllers as well as any other Bluetooth gamepad that is compatible with your device.</source>
        <translation>Aplicația Kelvo Link funcționează cu Kelvo Controller, precum și cu orice alt gamepad Bluetooth compatibil cu dispozitivul dvs.</translation>
    </message>
    <message>
        <source>Controllers reset</source>
        <translation>Controlere resetate</translation>
    </message>
    <message>
        <source>Controller mappings have been reset to default.</source>
        <translation>Maparea butoanelor controlerelor a fost resetată la valorile implicite.</translation>
    </message>
    <message>
        <source>Test mapping for %1</source>
        <translation>Testare mapare pentru %1</translation>
    </message>
    <message>
        <source>Setup mapping for %1</source>
        <translation>Configurare mapare pentru %1</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Omite</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Înapoi</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Reîncepe</translation>
    </message>
    <message>
        <source>Currently binding: %1</source>
        <translation>Se atribuie: %1</translation>
    </message>
    <message>
        <source>Press %1 twice to end the test</source>
        <translation>Apăsați de două ori %1 pentru a încheia testul</translation>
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
        <translation>Anulare</translation>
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
        <translation>Transmiteți jocuri de pe computer cu Kelvo.</translation>
    </message>
    <message>
        <source>Start Playing</source>
        <translation>Începeți să jucați</translation>
    </message>
    <message>
        <source>Warning: Unsupported Device</source>
        <translation>Atenție: dispozitiv neacceptat</translation>
    </message>
    <message>
        <source>This device (%1) doesn&apos;t have the network performance to stream Kelvo games.</source>
        <translation>Acest dispozitiv (%1) nu are performanța de rețea necesară pentru streamingul jocurilor Kelvo.</translation>
    </message>
    <message>
        <source>Warning: Unknown Device</source>
        <translation>Atenție: dispozitiv necunoscut</translation>
    </message>
    <message>
        <source>Kelvo Link performance hasn&apos;t been verified on this device (%1), so it may not perform well.</source>
        <translation>Performanța Kelvo Link nu a fost verificată pe acest dispozitiv (%1), așa că este posibil să nu funcționeze bine.</translation>
    </message>
    <message>
        <source>Checking...</source>
        <translation>Se verifică…</translation>
    </message>
    <message>
        <source>No Controller Detected</source>
        <translation>Niciun controler detectat</translation>
    </message>
    <message>
        <source>Network Test Ready</source>
        <translation>Test de rețea disponibil</translation>
    </message>
    <message>
        <source>Unsupported</source>
        <translation>Neacceptat</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Dezactivat</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>Blocat</translation>
    </message>
    <message>
        <source>VR Mode</source>
        <translation>Mod VR</translation>
    </message>
    <message>
        <source>Farcast active</source>
        <translation>Farcast activ</translation>
    </message>
    <message>
        <source>Game in progress</source>
        <translation>Joc în desfășurare</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>Indisponibil</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>Kelvo Unavailable</source>
        <translation>Kelvo indisponibil</translation>
    </message>
    <message>
        <source>Slow Connection</source>
        <translation>Conexiune lentă</translation>
    </message>
    <message>
        <source>Fair Connection</source>
        <translation>Conexiune acceptabilă</translation>
    </message>
    <message>
        <source>Good Connection</source>
        <translation>Conexiune bună</translation>
    </message>
    <message>
        <source>No computer selected</source>
        <translation>Niciun computer selectat</translation>
    </message>
    <message>
        <source>Network test not run</source>
        <translation>Testul de rețea nu a fost rulat</translation>
    </message>
    <message>
        <source>This device&apos;s id could not be read, so it has a new one. Every computer it was paired with must be paired again.</source>
        <translation>ID-ul acestui dispozitiv nu a putut fi citit, așa că a primit unul nou. Fiecare computer cu care era asociat trebuie asociat din nou.</translation>
    </message>
    <message>
        <source>The old file is kept as %1.</source>
        <translation>Fișierul vechi este păstrat ca %1.</translation>
    </message>
    <message>
        <source>Pairing Needed Again</source>
        <translation>Este necesară o nouă asociere</translation>
    </message>
</context>
<context>
    <name>CPanelPlaceholder</name>
    <message>
        <source>Panel %1</source>
        <translation>Panoul %1</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>Începeți</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Înapoi</translation>
    </message>
</context>
<context>
    <name>CPanelSettings</name>
    <message>
        <source>Computer</source>
        <translation>Computer</translation>
    </message>
    <message>
        <source>Controller</source>
        <translation>Controler</translation>
    </message>
    <message>
        <source>VirtualHere</source>
        <translation>VirtualHere</translation>
    </message>
    <message>
        <source>Streaming</source>
        <translation>Streaming</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Setări</translation>
    </message>
</context>
<context>
    <name>CPanelStreaming</name>
    <message>
        <source>Streaming Settings</source>
        <translation>Setări de streaming</translation>
    </message>
    <message>
        <source>Customize</source>
        <translation>Personalizare</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Test de rețea</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Anulare modificări</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Sfat:</translation>
    </message>
    <message>
        <source>Fast optimizes for low latency and high framerate over visual quality and is useful for fast paced games.

Beautiful optimizes for visual quality over responsiveness and is useful for casual games.

Balanced tries to maintain good visual quality while keeping high framerate and low latency.

You can adjust these settings while streaming by going to the Kelvo Farcast settings or opening the Kelvo game overlay.</source>
        <translation>Rapid prioritizează latența redusă și rata mare de cadre în fața calității vizuale și este util pentru jocurile alerte.

Frumos prioritizează calitatea vizuală în fața reactivității și este util pentru jocurile casual.

Echilibrat încearcă să mențină o calitate vizuală bună, păstrând o rată mare de cadre și o latență redusă.

Puteți ajusta aceste setări în timpul streamingului din setările Farcast ale Kelvo sau deschizând suprapunerea de joc Kelvo.</translation>
    </message>
    <message>
        <source>Microphone unavailable</source>
        <translation>Microfon indisponibil</translation>
    </message>
    <message>
        <source>The microphone isn&apos;t available, disabling microphone streaming.</source>
        <translation>Microfonul nu este disponibil, se dezactivează streamingul microfonului.</translation>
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
        <translation>Automat (%1x%2)</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Dezactivat</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Activat</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Fast</source>
        <translation>Rapid</translation>
    </message>
    <message>
        <source>Balanced</source>
        <translation>Echilibrat</translation>
    </message>
    <message>
        <source>Beautiful</source>
        <translation>Frumos</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Stereo</translation>
    </message>
    <message>
        <source>Quadraphonic (2 front, 2 rear)</source>
        <translation>Cvadrofonic (2 față, 2 spate)</translation>
    </message>
    <message>
        <source>5.1 Surround</source>
        <translation>Surround 5.1</translation>
    </message>
    <message>
        <source>7.1 Surround</source>
        <translation>Surround 7.1</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Microfon</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Intrare</translation>
    </message>
    <message>
        <source>Window Mode</source>
        <translation>Mod fereastră</translation>
    </message>
    <message>
        <source>Fullscreen</source>
        <translation>Ecran complet</translation>
    </message>
    <message>
        <source>Windowed</source>
        <translation>În fereastră</translation>
    </message>
    <message>
        <source>Game Shortcuts</source>
        <translation>Comenzi rapide pentru jocuri</translation>
    </message>
    <message>
        <source>Launch Mode</source>
        <translation>Mod de lansare</translation>
    </message>
    <message>
        <source>Lounge View</source>
        <translation>Vizualizare Lounge</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>Desktop</translation>
    </message>
    <message>
        <source>Bandwidth Limit</source>
        <translation>Limită lățime de bandă</translation>
    </message>
    <message>
        <source>Automatic (recommended)</source>
        <translation>Automat (recomandat)</translation>
    </message>
    <message>
        <source>3 MBit/s</source>
        <translation>3 Mbps</translation>
    </message>
    <message>
        <source>5 MBit/s</source>
        <translation>5 Mbps</translation>
    </message>
    <message>
        <source>10 MBit/s</source>
        <translation>10 Mbps</translation>
    </message>
    <message>
        <source>15 MBit/s</source>
        <translation>15 Mbps</translation>
    </message>
    <message>
        <source>20 MBit/s</source>
        <translation>20 Mbps</translation>
    </message>
    <message>
        <source>25 MBit/s</source>
        <translation>25 Mbps</translation>
    </message>
    <message>
        <source>30 MBit/s</source>
        <translation>30 Mbps</translation>
    </message>
    <message>
        <source>40 MBit/s</source>
        <translation>40 Mbps</translation>
    </message>
    <message>
        <source>50 MBit/s</source>
        <translation>50 Mbps</translation>
    </message>
    <message>
        <source>75 MBit/s</source>
        <translation>75 Mbps</translation>
    </message>
    <message>
        <source>100 MBit/s</source>
        <translation>100 Mbps</translation>
    </message>
    <message>
        <source>Unlimited</source>
        <translation>Nelimitat</translation>
    </message>
    <message>
        <source>Framerate Limit</source>
        <translation>Limită rată de cadre</translation>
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
        <translation>Limită rezoluție</translation>
    </message>
    <message>
        <source>Performance Overlay</source>
        <translation>Suprapunere performanță</translation>
    </message>
    <message>
        <source>Show Icons</source>
        <translation>Afișare pictograme</translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation>Afișare detalii</translation>
    </message>
    <message>
        <source>Controller Overlay</source>
        <translation>Suprapunere controler</translation>
    </message>
    <message>
        <source>Default Button</source>
        <translation>Buton implicit</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Butonul Start</translation>
    </message>
    <message>
        <source>Back Button</source>
        <translation>Butonul Înapoi</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Butonul Guide</translation>
    </message>
    <message>
        <source>Y Button</source>
        <translation>Butonul Y</translation>
    </message>
    <message>
        <source>Hardware Decoding</source>
        <translation>Decodare hardware</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>Indisponibil</translation>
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
        <translation>Rețea cu latență redusă</translation>
    </message>
    <message>
        <source>Audio Buffer Size</source>
        <translation>Dimensiune buffer audio</translation>
    </message>
    <message>
        <source>Unspecified</source>
        <translation>Nespecificat</translation>
    </message>
    <message>
        <source>Automatic (20 ms)</source>
        <translation>Automat (20 ms)</translation>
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
        <translation>Audio necomprimat</translation>
    </message>
    <message>
        <source>Automatic (enabled)</source>
        <translation>Automat (activat)</translation>
    </message>
    <message>
        <source>My Devices</source>
        <translation>Dispozitivele mele</translation>
    </message>
    <message>
        <source>All Devices</source>
        <translation>Toate dispozitivele</translation>
    </message>
    <message>
        <source>Allow Direct Connection</source>
        <translation>Permite conexiunea directă</translation>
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
        <translation>Treceți la versiunea beta</translation>
    </message>
    <message>
        <source>Switch to public build</source>
        <translation>Treceți la versiunea publică</translation>
    </message>
    <message>
        <source>Send feedback to %1</source>
        <translation>Trimiteți feedback la %1</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Asistență</translation>
    </message>
    <message>
        <source>Improving Wireless</source>
        <translation>Îmbunătățirea conexiunii wireless</translation>
    </message>
    <message>
        <source>Troubleshooting</source>
        <translation>Depanare</translation>
    </message>
    <message>
        <source>Community</source>
        <translation>Comunitate</translation>
    </message>
    <message>
        <source>Troubleshoot your device and connect with Kelvo Link users:
%1
</source>
        <translation>Depanați dispozitivul și luați legătura cu alți utilizatori Kelvo Link:
%1
</translation>
    </message>
    <message>
        <source>Or, simply scan this QR code below with your mobile device:</source>
        <translation>Sau scanați pur și simplu codul QR de mai jos cu dispozitivul mobil:</translation>
    </message>
    <message>
        <source>Kelvo Link version %1</source>
        <translation>Kelvo Link versiunea %1</translation>
    </message>
    <message>
        <source>No support site set</source>
        <translation>Niciun site de asistență setat</translation>
    </message>
    <message>
        <source>This link has no address yet. Name the support site as %1 in %2.</source>
        <translation>Acest link nu are încă o adresă. Indicați site-ul de asistență ca %1 în %2.</translation>
    </message>
</context>
<context>
    <name>CPanelVirtualHere</name>
    <message>
        <source>VirtualHere Settings</source>
        <translation>Setări VirtualHere</translation>
    </message>
    <message>
        <source>USB devices such as racing wheels and joysticks can be shared directly with the remote computer using the third party product VirtualHere, available for purchase in the Kelvo Store.</source>
        <translation>Dispozitivele USB, precum volanele de curse și joystickurile, pot fi partajate direct cu computerul de la distanță folosind produsul terț VirtualHere, disponibil pentru achiziție în Kelvo Store.</translation>
    </message>
    <message>
        <source>There are no USB devices plugged in.</source>
        <translation>Nu este conectat niciun dispozitiv USB.</translation>
    </message>
    <message>
        <source>Ignored</source>
        <translation>Ignorat</translation>
    </message>
    <message>
        <source>Shared</source>
        <translation>Partajat</translation>
    </message>
</context>
<context>
    <name>CPanelWelcome</name>
    <message>
        <source>Welcome to Kelvo Link</source>
        <translation>Bun venit la Kelvo Link</translation>
    </message>
    <message>
        <source>Stream games from your computer with Kelvo.</source>
        <translation>Transmiteți jocuri de pe computer cu Kelvo.</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>Începeți</translation>
    </message>
</context>
<context>
    <name>CPresetWidget</name>
    <message>
        <source>Default</source>
        <translation>Implicit</translation>
    </message>
    <message>
        <source>Enhanced 1080p</source>
        <translation>1080p îmbunătățit</translation>
    </message>
    <message>
        <source>Enhanced 4K</source>
        <translation>4K îmbunătățit</translation>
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
        <translation>Controler tactil</translation>
    </message>
</context>
</TS>
