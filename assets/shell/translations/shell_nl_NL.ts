<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nl_NL" sourcelanguage="en_US">
<context>
    <name>CHostEntry</name>
    <message>
        <source>Done</source>
        <translation>Gereed</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuleren</translation>
    </message>
</context>
<context>
    <name>CPINEntry</name>
    <message>
        <source>Done</source>
        <translation>Gereed</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuleren</translation>
    </message>
</context>
<context>
    <name>CPanelComputers</name>
    <message>
        <source>Scanning for Computers</source>
        <translation>Zoeken naar computers</translation>
    </message>
    <message>
        <source>Scanning for computers running Kelvo...</source>
        <translation>Zoeken naar computers waarop Kelvo draait…</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Overslaan</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Netwerktest</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>Opnieuw zoeken</translation>
    </message>
    <message>
        <source>Other Computer</source>
        <translation>Andere computer</translation>
    </message>
    <message>
        <source>Connect to Computer</source>
        <translation>Verbinden met computer</translation>
    </message>
    <message>
        <source>Computer Settings</source>
        <translation>Computerinstellingen</translation>
    </message>
    <message>
        <source>Select a computer</source>
        <translation>Selecteer een computer</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.

Visit %1 for help.</source>
        <translation>Er zijn geen computers gevonden waarop Kelvo draait. Gebruik de knop ‘Andere computer’ om je computer te koppelen.

Ga naar %1 voor hulp.</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Koppelen</translation>
    </message>
    <message>
        <source>Connecting to Kelvo...</source>
        <translation>Verbinden met Kelvo…</translation>
    </message>
    <message>
        <source>Waiting for PIN...</source>
        <translation>Wachten op pincode…</translation>
    </message>
    <message>
        <source>1. Go to Kelvo and click Kelvo &gt; Settings &gt; Farcast
2. Click on Pair Kelvo Link
3. Enter this PIN to continue</source>
        <translation>1. Klik in Kelvo op Kelvo &gt; Instellingen &gt; Farcast
2. Klik op ‘Kelvo Link koppelen’
3. Voer deze pincode in om verder te gaan</translation>
    </message>
    <message>
        <source>Can&apos;t pair with Kelvo</source>
        <translation>Kan niet koppelen met Kelvo</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Tip:</translation>
    </message>
    <message>
        <source>To use the Kelvo Link app, this device needs to be paired with a computer running Kelvo.</source>
        <translation>Om de Kelvo Link-app te gebruiken, moet dit apparaat gekoppeld zijn aan een computer waarop Kelvo draait.</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Autorisatie geweigerd</translation>
    </message>
    <message>
        <source>Remote Kelvo client is not logged in</source>
        <translation>De externe Kelvo-client is niet aangemeld</translation>
    </message>
    <message>
        <source>Remote Kelvo client is offline</source>
        <translation>De externe Kelvo-client is offline</translation>
    </message>
    <message>
        <source>Remote Kelvo client is currently authorizing another device</source>
        <translation>De externe Kelvo-client is bezig een ander apparaat te autoriseren</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Time-out bij autorisatie</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to Kelvo servers</source>
        <translation>Kan geen verbinding maken met de Kelvo-servers</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Onbekende fout</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.</source>
        <translation>Er zijn geen computers gevonden waarop Kelvo draait. Gebruik de knop ‘Andere computer’ om je computer te koppelen.</translation>
    </message>
</context>
<context>
    <name>CPanelConnect</name>
    <message>
        <source>Connect</source>
        <translation>Verbinden</translation>
    </message>
    <message>
        <source>Enter a numeric PIN to connect to the remote computer</source>
        <translation>Voer een numerieke pincode in om verbinding te maken met de externe computer</translation>
    </message>
    <message>
        <source>To update security code: Kelvo &gt; Settings &gt; Farcast &gt; Set PIN</source>
        <translation>Beveiligingscode wijzigen: Kelvo &gt; Instellingen &gt; Farcast &gt; Pincode instellen</translation>
    </message>
    <message>
        <source>Can&apos;t connect to %1</source>
        <translation>Kan geen verbinding maken met %1</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Verbinden…</translation>
    </message>
    <message>
        <source>Connecting to %1</source>
        <translation>Verbinden met %1</translation>
    </message>
    <message>
        <source>Updating game...</source>
        <translation>Game bijwerken…</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Koppelen</translation>
    </message>
    <message>
        <source>Enter the following code into Kelvo running on %1.</source>
        <translation>Voer de volgende code in Kelvo op %1 in.</translation>
    </message>
    <message>
        <source>Testing Network</source>
        <translation>Netwerk testen</translation>
    </message>
    <message>
        <source>Testing connection to %1 at %2 Mb/s</source>
        <translation>Verbinding met %1 testen op %2 Mbit/s</translation>
    </message>
    <message>
        <source>Network Test Failed</source>
        <translation>Netwerktest mislukt</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to %1 on port %2</source>
        <translation>Kan geen verbinding maken met %1 op poort %2</translation>
    </message>
    <message>
        <source>Network Test Complete</source>
        <translation>Netwerktest voltooid</translation>
    </message>
    <message>
        <source>Your network may have trouble streaming. Would you like to optimize your streaming settings for low bandwidth?

You can customize your settings anytime.</source>
        <translation>Je netwerk kan problemen hebben met streamen. Wil je je streaminginstellingen optimaliseren voor een lage bandbreedte?

Je kunt je instellingen altijd aanpassen.</translation>
    </message>
    <message>
        <source>Your network is great for streaming. Would you like to optimize your streaming settings for high quality?

You can customize your settings anytime.</source>
        <translation>Je netwerk is uitstekend geschikt voor streamen. Wil je je streaminginstellingen optimaliseren voor hoge kwaliteit?

Je kunt je instellingen altijd aanpassen.</translation>
    </message>
    <message>
        <source>Streaming bandwidth test successful up to %1 Mb/s</source>
        <translation>Bandbreedtetest geslaagd tot %1 Mbit/s</translation>
    </message>
    <message>
        <source>Your network looks like it will work well with Kelvo Link.</source>
        <translation>Je netwerk lijkt goed te werken met Kelvo Link.</translation>
    </message>
    <message>
        <source>Your network may have some quality issues but looks like it will work streaming casual games.</source>
        <translation>Je netwerk kan wat kwaliteitsproblemen hebben, maar lijkt geschikt voor het streamen van casual games.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please use a wired network for the best experience.</source>
        <translation>Je netwerk werkt mogelijk niet goed met Kelvo Link. Gebruik een bekabeld netwerk voor de beste ervaring.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please make sure you&apos;re using a 5 GHz network and are close to the wireless router.</source>
        <translation>Je netwerk werkt mogelijk niet goed met Kelvo Link. Zorg dat je een 5GHz-netwerk gebruikt en dicht bij de draadloze router bent.</translation>
    </message>
    <message>
        <source>(%1% frame loss, %2ms network variance)</source>
        <translation>(%1% frameverlies, %2 ms netwerkvariatie)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuleren</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Autorisatie geweigerd</translation>
    </message>
    <message>
        <source>Kelvo client is not logged in</source>
        <translation>De Kelvo-client is niet aangemeld</translation>
    </message>
    <message>
        <source>Kelvo client is offline</source>
        <translation>De Kelvo-client is offline</translation>
    </message>
    <message>
        <source>Kelvo client is currently authorizing another device</source>
        <translation>De Kelvo-client is bezig een ander apparaat te autoriseren</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Time-out bij autorisatie</translation>
    </message>
    <message>
        <source>Streaming canceled on the remote computer</source>
        <translation>Streamen geannuleerd op de externe computer</translation>
    </message>
    <message>
        <source>Streaming is disabled in the settings on the remote computer</source>
        <translation>Streamen is uitgeschakeld in de instellingen van de externe computer</translation>
    </message>
    <message>
        <source>Streaming requires additional driver installation.

Please follow the Kelvo prompts on the remote computer.</source>
        <translation>Voor streamen moeten extra stuurprogramma’s worden geïnstalleerd.

Volg de aanwijzingen van Kelvo op de externe computer.</translation>
    </message>
    <message>
        <source>The screen is locked on the remote computer</source>
        <translation>Het scherm van de externe computer is vergrendeld</translation>
    </message>
    <message>
        <source>Kelvo client is currently broadcasting a video stream</source>
        <translation>De Kelvo-client zendt momenteel een videostream uit</translation>
    </message>
    <message>
        <source>Kelvo client is currently in VR mode</source>
        <translation>De Kelvo-client staat momenteel in VR-modus</translation>
    </message>
    <message>
        <source>Kelvo Link Anywhere is not currently available</source>
        <translation>Kelvo Link Anywhere is momenteel niet beschikbaar</translation>
    </message>
    <message>
        <source>Couldn&apos;t start streaming on the remote computer</source>
        <translation>Kan het streamen op de externe computer niet starten</translation>
    </message>
    <message>
        <source>Quick launch isn&apos;t possible.

Start streaming normally and then launch the game from Kelvo.</source>
        <translation>Snel starten is niet mogelijk.

Start het streamen op de normale manier en start de game daarna vanuit Kelvo.</translation>
    </message>
    <message>
        <source>Please make sure it is turned on and Kelvo is running.</source>
        <translation>Zorg dat de computer aanstaat en dat Kelvo draait.</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Onbekende fout</translation>
    </message>
    <message>
        <source>Bummer...</source>
        <translation>Jammer…</translation>
    </message>
    <message>
        <source>Oh snap!</source>
        <translation>Oeps!</translation>
    </message>
    <message>
        <source>Darn...</source>
        <translation>Verdorie…</translation>
    </message>
    <message>
        <source>Okay...</source>
        <translation>Oké…</translation>
    </message>
    <message>
        <source>Hmm...</source>
        <translation>Hmm…</translation>
    </message>
    <message>
        <source>Not bad...</source>
        <translation>Niet slecht…</translation>
    </message>
    <message>
        <source>Fantastic!</source>
        <translation>Fantastisch!</translation>
    </message>
    <message>
        <source>Awesome!</source>
        <translation>Geweldig!</translation>
    </message>
    <message>
        <source>Great!</source>
        <translation>Super!</translation>
    </message>
    <message>
        <source>The session key file could not be written to %1.</source>
        <translation>Het bestand met de sessiesleutel kon niet worden geschreven naar %1.</translation>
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
        <translation>Kruisje</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>Rondje</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Square</source>
        <translation>Vierkantje</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Triangle</source>
        <translation>Driehoekje</translation>
    </message>
    <message>
        <source>Back or Menu Button</source>
        <translation>Terug- of menuknop</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Guide-knop</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Startknop</translation>
    </message>
    <message>
        <source>Left Thumbstick Button</source>
        <translation>Linkerstickknop</translation>
    </message>
    <message>
        <source>Right Thumbstick Button</source>
        <translation>Rechterstickknop</translation>
    </message>
    <message>
        <source>Left Shoulder Button</source>
        <translation>Linkerschouderknop</translation>
    </message>
    <message>
        <source>Right Shoulder Button</source>
        <translation>Rechterschouderknop</translation>
    </message>
    <message>
        <source>D-Pad (Up)</source>
        <translation>D-pad (omhoog)</translation>
    </message>
    <message>
        <source>D-Pad (Down)</source>
        <translation>D-pad (omlaag)</translation>
    </message>
    <message>
        <source>D-Pad (Left)</source>
        <translation>D-pad (links)</translation>
    </message>
    <message>
        <source>D-Pad (Right)</source>
        <translation>D-pad (rechts)</translation>
    </message>
    <message>
        <source>Extra Button</source>
        <translation>Extra knop</translation>
    </message>
    <message>
        <source>Primary Right Paddle</source>
        <translation>Eerste rechterpaddle</translation>
    </message>
    <message>
        <source>Primary Left Paddle</source>
        <translation>Eerste linkerpaddle</translation>
    </message>
    <message>
        <source>Secondary Right Paddle</source>
        <translation>Tweede rechterpaddle</translation>
    </message>
    <message>
        <source>Secondary Left Paddle</source>
        <translation>Tweede linkerpaddle</translation>
    </message>
    <message>
        <source>Left Thumbstick (Left)</source>
        <translation>Linkerstick (links)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Right)</source>
        <translation>Linkerstick (rechts)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Up)</source>
        <translation>Linkerstick (omhoog)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Down)</source>
        <translation>Linkerstick (omlaag)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Left)</source>
        <translation>Rechterstick (links)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Right)</source>
        <translation>Rechterstick (rechts)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Up)</source>
        <translation>Rechterstick (omhoog)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Down)</source>
        <translation>Rechterstick (omlaag)</translation>
    </message>
    <message>
        <source>Left Trigger</source>
        <translation>Linkertrigger</translation>
    </message>
    <message>
        <source>Right Trigger</source>
        <translation>Rechtertrigger</translation>
    </message>
    <message>
        <source>Controller Settings</source>
        <translation>Controllerinstellingen</translation>
    </message>
    <message>
        <source>Select a controller</source>
        <translation>Selecteer een controller</translation>
    </message>
    <message>
        <source>No controllers connected</source>
        <translation>Geen controllers verbonden</translation>
    </message>
    <message>
        <source>Pair Controller</source>
        <translation>Controller koppelen</translation>
    </message>
    <message>
        <source>Test Controller</source>
        <translation>Controller testen</translation>
    </message>
    <message>
        <source>Setup Controller</source>
        <translation>Controller instellen</translation>
    </message>
    <message>
        <source>Pair a Kelvo Controller</source>
        <translation>Een Kelvo Controller koppelen</translation>
    </message>
    <message>
        <source>Pair other controllers</source>
        <translation>Andere controllers koppelen</translation>
    </message>
    <message>
        <source>Pair Kelvo Controller</source>
        <translation>Kelvo Controller koppelen</translation>
    </message>
    <message>
        <source>To pair via Bluetooth, turn off your Kelvo Controller by pressing and holding the Kelvo button.</source>
        <translation>Om via Bluetooth te koppelen, zet je je Kelvo Controller uit door de Kelvo-knop ingedrukt te houden.</translation>
    </message>
    <message>
        <source>Then turn it on while holding the Kelvo + B + R1 buttons for about 4 seconds until the controller chimes. The LED will rapidly blink with double blue pulses to indicate it is ready to pair.</source>
        <translation>Zet hem daarna aan terwijl je de knoppen Kelvo + B + R1 ongeveer 4 seconden ingedrukt houdt, tot de controller een geluid maakt. Het lampje knippert dan snel met dubbele blauwe pulsen om aan te geven dat hij klaar is om te koppelen.</translation>
    </message>
    <message>
        <source>Go to your device&apos;s Bluetooth settings and find the Kelvo Controller. It will identify itself as &apos;Kelvo Ctrl (BT) FXA...&apos;</source>
        <translation>Open de Bluetooth-instellingen van je apparaat en zoek de Kelvo Controller. Hij verschijnt als &apos;Kelvo Ctrl (BT) FXA...&apos;</translation>
    </message>
    <message>
        <source>Pair Game Controller</source>
        <translation>Gamecontroller koppelen</translation>
    </message>
    <message>
        <source>Please refer to your controller&apos;s instructions to learn how to pair it with your device.</source>
        <translation>Raadpleeg de handleiding van je controller om te zien hoe je hem aan je apparaat koppelt.</translation>
    </message>
    <message>
        <source>This may include putting your controller into pairing mode, going to your device&apos;s Bluetooth settings, and connecting to the controller.</source>
        <translation>Meestal zet je de controller in koppelmodus, open je de Bluetooth-instellingen van je apparaat en maak je verbinding met de controller.</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Tip:</translation>
    </message>
    <message>
        <source>The Kelvo Link app works with Kelvo Controllers as well as any other Bluetooth gamepad that is compatible with your device.</source>
        <translation>De Kelvo Link-app werkt met Kelvo Controllers en met elke andere Bluetooth-gamepad die compatibel is met je apparaat.</translation>
    </message>
    <message>
        <source>Controllers reset</source>
        <translation>Controllers hersteld</translation>
    </message>
    <message>
        <source>Controller mappings have been reset to default.</source>
        <translation>De knoptoewijzingen van de controllers zijn teruggezet naar de standaardwaarden.</translation>
    </message>
    <message>
        <source>Test mapping for %1</source>
        <translation>Toewijzing van %1 testen</translation>
    </message>
    <message>
        <source>Setup mapping for %1</source>
        <translation>Toewijzing van %1 instellen</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Overslaan</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Terug</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Opnieuw beginnen</translation>
    </message>
    <message>
        <source>Currently binding: %1</source>
        <translation>Nu toewijzen: %1</translation>
    </message>
    <message>
        <source>Press %1 twice to end the test</source>
        <translation>Druk twee keer op %1 om de test te beëindigen</translation>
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
        <translation>Annuleren</translation>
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
        <translation>Stream games vanaf je computer met Kelvo.</translation>
    </message>
    <message>
        <source>Start Playing</source>
        <translation>Beginnen met spelen</translation>
    </message>
    <message>
        <source>Warning: Unsupported Device</source>
        <translation>Waarschuwing: niet-ondersteund apparaat</translation>
    </message>
    <message>
        <source>This device (%1) doesn&apos;t have the network performance to stream Kelvo games.</source>
        <translation>Dit apparaat (%1) heeft niet de netwerkprestaties om Kelvo-games te streamen.</translation>
    </message>
    <message>
        <source>Warning: Unknown Device</source>
        <translation>Waarschuwing: onbekend apparaat</translation>
    </message>
    <message>
        <source>Kelvo Link performance hasn&apos;t been verified on this device (%1), so it may not perform well.</source>
        <translation>De prestaties van Kelvo Link zijn niet gecontroleerd op dit apparaat (%1), dus het werkt mogelijk niet goed.</translation>
    </message>
    <message>
        <source>Checking...</source>
        <translation>Controleren…</translation>
    </message>
    <message>
        <source>No Controller Detected</source>
        <translation>Geen controller gevonden</translation>
    </message>
    <message>
        <source>Network Test Ready</source>
        <translation>Netwerktest beschikbaar</translation>
    </message>
    <message>
        <source>Unsupported</source>
        <translation>Niet ondersteund</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Uitgeschakeld</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>Vergrendeld</translation>
    </message>
    <message>
        <source>VR Mode</source>
        <translation>VR-modus</translation>
    </message>
    <message>
        <source>Farcast active</source>
        <translation>Farcast actief</translation>
    </message>
    <message>
        <source>Game in progress</source>
        <translation>Game bezig</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>Niet beschikbaar</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>Kelvo Unavailable</source>
        <translation>Kelvo niet beschikbaar</translation>
    </message>
    <message>
        <source>Slow Connection</source>
        <translation>Trage verbinding</translation>
    </message>
    <message>
        <source>Fair Connection</source>
        <translation>Redelijke verbinding</translation>
    </message>
    <message>
        <source>Good Connection</source>
        <translation>Goede verbinding</translation>
    </message>
    <message>
        <source>No computer selected</source>
        <translation>Geen computer geselecteerd</translation>
    </message>
    <message>
        <source>Network test not run</source>
        <translation>Netwerktest niet uitgevoerd</translation>
    </message>
    <message>
        <source>This device&apos;s id could not be read, so it has a new one. Every computer it was paired with must be paired again.</source>
        <translation>De id van dit apparaat kon niet worden gelezen, dus het heeft een nieuwe. Elke computer waarmee het gekoppeld was, moet opnieuw worden gekoppeld.</translation>
    </message>
    <message>
        <source>The old file is kept as %1.</source>
        <translation>Het oude bestand is bewaard als %1.</translation>
    </message>
    <message>
        <source>Pairing Needed Again</source>
        <translation>Opnieuw koppelen nodig</translation>
    </message>
</context>
<context>
    <name>CPanelPlaceholder</name>
    <message>
        <source>Panel %1</source>
        <translation>Paneel %1</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>Aan de slag</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Terug</translation>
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
        <translation>Controller</translation>
    </message>
    <message>
        <source>VirtualHere</source>
        <translation>VirtualHere</translation>
    </message>
    <message>
        <source>Streaming</source>
        <translation>Streamen</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Instellingen</translation>
    </message>
</context>
<context>
    <name>CPanelStreaming</name>
    <message>
        <source>Streaming Settings</source>
        <translation>Streaminginstellingen</translation>
    </message>
    <message>
        <source>Customize</source>
        <translation>Aanpassen</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Netwerktest</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Ongedaan maken</translation>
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
        <translation>‘Snel’ geeft voorrang aan lage vertraging en een hoge framerate boven beeldkwaliteit en is handig voor snelle games.

‘Mooi’ geeft voorrang aan beeldkwaliteit boven reactiesnelheid en is handig voor casual games.

‘Gebalanceerd’ probeert een goede beeldkwaliteit te behouden met een hoge framerate en lage vertraging.

Je kunt deze instellingen tijdens het streamen aanpassen via de Farcast-instellingen van Kelvo of de game-overlay van Kelvo.</translation>
    </message>
    <message>
        <source>Microphone unavailable</source>
        <translation>Microfoon niet beschikbaar</translation>
    </message>
    <message>
        <source>The microphone isn&apos;t available, disabling microphone streaming.</source>
        <translation>De microfoon is niet beschikbaar; het streamen van de microfoon wordt uitgeschakeld.</translation>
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
        <translation>Automatisch (%1x%2)</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Uitgeschakeld</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Ingeschakeld</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Fast</source>
        <translation>Snel</translation>
    </message>
    <message>
        <source>Balanced</source>
        <translation>Gebalanceerd</translation>
    </message>
    <message>
        <source>Beautiful</source>
        <translation>Mooi</translation>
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
        <translation>Quadrafonisch (2 voor, 2 achter)</translation>
    </message>
    <message>
        <source>5.1 Surround</source>
        <translation>5.1-surround</translation>
    </message>
    <message>
        <source>7.1 Surround</source>
        <translation>7.1-surround</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Microfoon</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Invoer</translation>
    </message>
    <message>
        <source>Window Mode</source>
        <translation>Venstermodus</translation>
    </message>
    <message>
        <source>Fullscreen</source>
        <translation>Volledig scherm</translation>
    </message>
    <message>
        <source>Windowed</source>
        <translation>Venster</translation>
    </message>
    <message>
        <source>Game Shortcuts</source>
        <translation>Gamesnelkoppelingen</translation>
    </message>
    <message>
        <source>Launch Mode</source>
        <translation>Startmodus</translation>
    </message>
    <message>
        <source>Lounge View</source>
        <translation>Loungeweergave</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>Bureaublad</translation>
    </message>
    <message>
        <source>Bandwidth Limit</source>
        <translation>Bandbreedtelimiet</translation>
    </message>
    <message>
        <source>Automatic (recommended)</source>
        <translation>Automatisch (aanbevolen)</translation>
    </message>
    <message>
        <source>3 MBit/s</source>
        <translation>3 Mbit/s</translation>
    </message>
    <message>
        <source>5 MBit/s</source>
        <translation>5 Mbit/s</translation>
    </message>
    <message>
        <source>10 MBit/s</source>
        <translation>10 Mbit/s</translation>
    </message>
    <message>
        <source>15 MBit/s</source>
        <translation>15 Mbit/s</translation>
    </message>
    <message>
        <source>20 MBit/s</source>
        <translation>20 Mbit/s</translation>
    </message>
    <message>
        <source>25 MBit/s</source>
        <translation>25 Mbit/s</translation>
    </message>
    <message>
        <source>30 MBit/s</source>
        <translation>30 Mbit/s</translation>
    </message>
    <message>
        <source>40 MBit/s</source>
        <translation>40 Mbit/s</translation>
    </message>
    <message>
        <source>50 MBit/s</source>
        <translation>50 Mbit/s</translation>
    </message>
    <message>
        <source>75 MBit/s</source>
        <translation>75 Mbit/s</translation>
    </message>
    <message>
        <source>100 MBit/s</source>
        <translation>100 Mbit/s</translation>
    </message>
    <message>
        <source>Unlimited</source>
        <translation>Onbeperkt</translation>
    </message>
    <message>
        <source>Framerate Limit</source>
        <translation>Frameratelimiet</translation>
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
        <translation>Resolutielimiet</translation>
    </message>
    <message>
        <source>Performance Overlay</source>
        <translation>Prestatie-overlay</translation>
    </message>
    <message>
        <source>Show Icons</source>
        <translation>Pictogrammen tonen</translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation>Details tonen</translation>
    </message>
    <message>
        <source>Controller Overlay</source>
        <translation>Controller-overlay</translation>
    </message>
    <message>
        <source>Default Button</source>
        <translation>Standaardknop</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Startknop</translation>
    </message>
    <message>
        <source>Back Button</source>
        <translation>Terugknop</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Guide-knop</translation>
    </message>
    <message>
        <source>Y Button</source>
        <translation>Y-knop</translation>
    </message>
    <message>
        <source>Hardware Decoding</source>
        <translation>Hardwaredecodering</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>Niet beschikbaar</translation>
    </message>
    <message>
        <source>HEVC Video</source>
        <translation>HEVC-video</translation>
    </message>
    <message>
        <source>AV1 Video</source>
        <translation>AV1-video</translation>
    </message>
    <message>
        <source>Low Latency Networking</source>
        <translation>Netwerk met lage vertraging</translation>
    </message>
    <message>
        <source>Audio Buffer Size</source>
        <translation>Grootte audiobuffer</translation>
    </message>
    <message>
        <source>Unspecified</source>
        <translation>Niet opgegeven</translation>
    </message>
    <message>
        <source>Automatic (20 ms)</source>
        <translation>Automatisch (20 ms)</translation>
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
        <translation>Ongecomprimeerde audio</translation>
    </message>
    <message>
        <source>Automatic (enabled)</source>
        <translation>Automatisch (ingeschakeld)</translation>
    </message>
    <message>
        <source>My Devices</source>
        <translation>Mijn apparaten</translation>
    </message>
    <message>
        <source>All Devices</source>
        <translation>Alle apparaten</translation>
    </message>
    <message>
        <source>Allow Direct Connection</source>
        <translation>Directe verbinding toestaan</translation>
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
        <translation>Overschakelen naar bètaversie</translation>
    </message>
    <message>
        <source>Switch to public build</source>
        <translation>Overschakelen naar openbare versie</translation>
    </message>
    <message>
        <source>Send feedback to %1</source>
        <translation>Stuur feedback naar %1</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Ondersteuning</translation>
    </message>
    <message>
        <source>Improving Wireless</source>
        <translation>Draadloos verbeteren</translation>
    </message>
    <message>
        <source>Troubleshooting</source>
        <translation>Probleemoplossing</translation>
    </message>
    <message>
        <source>Community</source>
        <translation>Community</translation>
    </message>
    <message>
        <source>Troubleshoot your device and connect with Kelvo Link users:
%1
</source>
        <translation>Los problemen met je apparaat op en kom in contact met andere gebruikers van Kelvo Link:
%1
</translation>
    </message>
    <message>
        <source>Or, simply scan this QR code below with your mobile device:</source>
        <translation>Of scan gewoon de QR-code hieronder met je mobiele apparaat:</translation>
    </message>
    <message>
        <source>Kelvo Link version %1</source>
        <translation>Kelvo Link versie %1</translation>
    </message>
    <message>
        <source>No support site set</source>
        <translation>Geen ondersteuningssite ingesteld</translation>
    </message>
    <message>
        <source>This link has no address yet. Name the support site as %1 in %2.</source>
        <translation>Deze link heeft nog geen adres. Geef de ondersteuningssite op als %1 in %2.</translation>
    </message>
</context>
<context>
    <name>CPanelVirtualHere</name>
    <message>
        <source>VirtualHere Settings</source>
        <translation>VirtualHere-instellingen</translation>
    </message>
    <message>
        <source>USB devices such as racing wheels and joysticks can be shared directly with the remote computer using the third party product VirtualHere, available for purchase in the Kelvo Store.</source>
        <translation>USB-apparaten zoals racesturen en joysticks kunnen rechtstreeks met de externe computer worden gedeeld met VirtualHere, een product van derden dat te koop is in de Kelvo Store.</translation>
    </message>
    <message>
        <source>There are no USB devices plugged in.</source>
        <translation>Er zijn geen USB-apparaten aangesloten.</translation>
    </message>
    <message>
        <source>Ignored</source>
        <translation>Genegeerd</translation>
    </message>
    <message>
        <source>Shared</source>
        <translation>Gedeeld</translation>
    </message>
</context>
<context>
    <name>CPanelWelcome</name>
    <message>
        <source>Welcome to Kelvo Link</source>
        <translation>Welkom bij Kelvo Link</translation>
    </message>
    <message>
        <source>Stream games from your computer with Kelvo.</source>
        <translation>Stream games vanaf je computer met Kelvo.</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>Aan de slag</translation>
    </message>
</context>
<context>
    <name>CPresetWidget</name>
    <message>
        <source>Default</source>
        <translation>Standaard</translation>
    </message>
    <message>
        <source>Enhanced 1080p</source>
        <translation>Verbeterd 1080p</translation>
    </message>
    <message>
        <source>Enhanced 4K</source>
        <translation>Verbeterd 4K</translation>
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
        <translation>Touchcontroller</translation>
    </message>
</context>
</TS>
