<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="da_DK" sourcelanguage="en_US">
<context>
    <name>CHostEntry</name>
    <message>
        <source>Done</source>
        <translation>Færdig</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuller</translation>
    </message>
</context>
<context>
    <name>CPINEntry</name>
    <message>
        <source>Done</source>
        <translation>Færdig</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuller</translation>
    </message>
</context>
<context>
    <name>CPanelComputers</name>
    <message>
        <source>Scanning for Computers</source>
        <translation>Søger efter computere</translation>
    </message>
    <message>
        <source>Scanning for computers running Kelvo...</source>
        <translation>Søger efter computere, der kører Kelvo …</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Spring over</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Netværkstest</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>Søg igen</translation>
    </message>
    <message>
        <source>Other Computer</source>
        <translation>Anden computer</translation>
    </message>
    <message>
        <source>Connect to Computer</source>
        <translation>Opret forbindelse til computer</translation>
    </message>
    <message>
        <source>Computer Settings</source>
        <translation>Computerindstillinger</translation>
    </message>
    <message>
        <source>Select a computer</source>
        <translation>Vælg en computer</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.

Visit %1 for help.</source>
        <translation>Der blev ikke fundet nogen computere, der kører Kelvo. Brug knappen &quot;Anden computer&quot; til at parre med din computer.

Besøg %1 for at få hjælp.</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Parring</translation>
    </message>
    <message>
        <source>Connecting to Kelvo...</source>
        <translation>Opretter forbindelse til Kelvo …</translation>
    </message>
    <message>
        <source>Waiting for PIN...</source>
        <translation>Venter på pinkode …</translation>
    </message>
    <message>
        <source>1. Go to Kelvo and click Kelvo &gt; Settings &gt; Farcast
2. Click on Pair Kelvo Link
3. Enter this PIN to continue</source>
        <translation>1. Klik på Kelvo &gt; Indstillinger &gt; Farcast i Kelvo
2. Klik på &quot;Par Kelvo Link&quot;
3. Indtast denne pinkode for at fortsætte</translation>
    </message>
    <message>
        <source>Can&apos;t pair with Kelvo</source>
        <translation>Kan ikke parre med Kelvo</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Tip:</translation>
    </message>
    <message>
        <source>To use the Kelvo Link app, this device needs to be paired with a computer running Kelvo.</source>
        <translation>For at bruge Kelvo Link-appen skal denne enhed være parret med en computer, der kører Kelvo.</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Godkendelse afvist</translation>
    </message>
    <message>
        <source>Remote Kelvo client is not logged in</source>
        <translation>Kelvo-klienten på fjerncomputeren er ikke logget ind</translation>
    </message>
    <message>
        <source>Remote Kelvo client is offline</source>
        <translation>Kelvo-klienten på fjerncomputeren er offline</translation>
    </message>
    <message>
        <source>Remote Kelvo client is currently authorizing another device</source>
        <translation>Kelvo-klienten på fjerncomputeren er ved at godkende en anden enhed</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Godkendelsen fik timeout</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to Kelvo servers</source>
        <translation>Kunne ikke oprette forbindelse til Kelvos servere</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Ukendt fejl</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.</source>
        <translation>Der blev ikke fundet nogen computere, der kører Kelvo. Brug knappen &quot;Anden computer&quot; til at parre med din computer.</translation>
    </message>
</context>
<context>
    <name>CPanelConnect</name>
    <message>
        <source>Connect</source>
        <translation>Opret forbindelse</translation>
    </message>
    <message>
        <source>Enter a numeric PIN to connect to the remote computer</source>
        <translation>Indtast en numerisk pinkode for at oprette forbindelse til fjerncomputeren</translation>
    </message>
    <message>
        <source>To update security code: Kelvo &gt; Settings &gt; Farcast &gt; Set PIN</source>
        <translation>Skift sikkerhedskode: Kelvo &gt; Indstillinger &gt; Farcast &gt; Angiv pinkode</translation>
    </message>
    <message>
        <source>Can&apos;t connect to %1</source>
        <translation>Kan ikke oprette forbindelse til %1</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Opretter forbindelse …</translation>
    </message>
    <message>
        <source>Connecting to %1</source>
        <translation>Opretter forbindelse til %1</translation>
    </message>
    <message>
        <source>Updating game...</source>
        <translation>Opdaterer spillet …</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Parring</translation>
    </message>
    <message>
        <source>Enter the following code into Kelvo running on %1.</source>
        <translation>Indtast følgende kode i Kelvo på %1.</translation>
    </message>
    <message>
        <source>Testing Network</source>
        <translation>Tester netværket</translation>
    </message>
    <message>
        <source>Testing connection to %1 at %2 Mb/s</source>
        <translation>Tester forbindelsen til %1 ved %2 Mbit/s</translation>
    </message>
    <message>
        <source>Network Test Failed</source>
        <translation>Netværkstesten mislykkedes</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to %1 on port %2</source>
        <translation>Kunne ikke oprette forbindelse til %1 på port %2</translation>
    </message>
    <message>
        <source>Network Test Complete</source>
        <translation>Netværkstesten er fuldført</translation>
    </message>
    <message>
        <source>Your network may have trouble streaming. Would you like to optimize your streaming settings for low bandwidth?

You can customize your settings anytime.</source>
        <translation>Dit netværk kan få problemer med streaming. Vil du optimere dine streamingindstillinger til lav båndbredde?

Du kan til enhver tid tilpasse dine indstillinger.</translation>
    </message>
    <message>
        <source>Your network is great for streaming. Would you like to optimize your streaming settings for high quality?

You can customize your settings anytime.</source>
        <translation>Dit netværk er glimrende til streaming. Vil du optimere dine streamingindstillinger til høj kvalitet?

Du kan til enhver tid tilpasse dine indstillinger.</translation>
    </message>
    <message>
        <source>Streaming bandwidth test successful up to %1 Mb/s</source>
        <translation>Båndbreddetesten lykkedes op til %1 Mbit/s</translation>
    </message>
    <message>
        <source>Your network looks like it will work well with Kelvo Link.</source>
        <translation>Dit netværk ser ud til at fungere godt med Kelvo Link.</translation>
    </message>
    <message>
        <source>Your network may have some quality issues but looks like it will work streaming casual games.</source>
        <translation>Dit netværk kan have visse kvalitetsproblemer, men ser ud til at være nok til streaming af afslappede spil.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please use a wired network for the best experience.</source>
        <translation>Dit netværk fungerer muligvis ikke godt med Kelvo Link. Brug et kablet netværk for at få den bedste oplevelse.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please make sure you&apos;re using a 5 GHz network and are close to the wireless router.</source>
        <translation>Dit netværk fungerer muligvis ikke godt med Kelvo Link. Sørg for, at du bruger et 5 GHz-netværk og er tæt på den trådløse router.</translation>
    </message>
    <message>
        <source>(%1% frame loss, %2ms network variance)</source>
        <translation>(%1 % billedtab, %2 ms netværksvariation)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuller</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Godkendelse afvist</translation>
    </message>
    <message>
        <source>Kelvo client is not logged in</source>
        <translation>Kelvo-klienten er ikke logget ind</translation>
    </message>
    <message>
        <source>Kelvo client is offline</source>
        <translation>Kelvo-klienten er offline</translation>
    </message>
    <message>
        <source>Kelvo client is currently authorizing another device</source>
        <translation>Kelvo-klienten er ved at godkende en anden enhed</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Godkendelsen fik timeout</translation>
    </message>
    <message>
        <source>Streaming canceled on the remote computer</source>
        <translation>Streaming blev annulleret på fjerncomputeren</translation>
    </message>
    <message>
        <source>Streaming is disabled in the settings on the remote computer</source>
        <translation>Streaming er slået fra i fjerncomputerens indstillinger</translation>
    </message>
    <message>
        <source>Streaming requires additional driver installation.

Please follow the Kelvo prompts on the remote computer.</source>
        <translation>Streaming kræver, at der installeres yderligere drivere.

Følg Kelvos anvisninger på fjerncomputeren.</translation>
    </message>
    <message>
        <source>The screen is locked on the remote computer</source>
        <translation>Fjerncomputerens skærm er låst</translation>
    </message>
    <message>
        <source>Kelvo client is currently broadcasting a video stream</source>
        <translation>Kelvo-klienten sender i øjeblikket en videostream</translation>
    </message>
    <message>
        <source>Kelvo client is currently in VR mode</source>
        <translation>Kelvo-klienten er i øjeblikket i VR-tilstand</translation>
    </message>
    <message>
        <source>Kelvo Link Anywhere is not currently available</source>
        <translation>Kelvo Link Anywhere er ikke tilgængelig i øjeblikket</translation>
    </message>
    <message>
        <source>Couldn&apos;t start streaming on the remote computer</source>
        <translation>Kunne ikke starte streaming på fjerncomputeren</translation>
    </message>
    <message>
        <source>Quick launch isn&apos;t possible.

Start streaming normally and then launch the game from Kelvo.</source>
        <translation>Hurtigstart er ikke mulig.

Start streaming på normal vis, og start derefter spillet fra Kelvo.</translation>
    </message>
    <message>
        <source>Please make sure it is turned on and Kelvo is running.</source>
        <translation>Sørg for, at computeren er tændt, og at Kelvo kører.</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Ukendt fejl</translation>
    </message>
    <message>
        <source>Bummer...</source>
        <translation>Øv …</translation>
    </message>
    <message>
        <source>Oh snap!</source>
        <translation>Ups!</translation>
    </message>
    <message>
        <source>Darn...</source>
        <translation>Pokkers …</translation>
    </message>
    <message>
        <source>Okay...</source>
        <translation>Nå ja …</translation>
    </message>
    <message>
        <source>Hmm...</source>
        <translation>Hmm …</translation>
    </message>
    <message>
        <source>Not bad...</source>
        <translation>Ikke dårligt …</translation>
    </message>
    <message>
        <source>Fantastic!</source>
        <translation>Fantastisk!</translation>
    </message>
    <message>
        <source>Awesome!</source>
        <translation>Fedt!</translation>
    </message>
    <message>
        <source>Great!</source>
        <translation>Super!</translation>
    </message>
    <message>
        <source>The session key file could not be written to %1.</source>
        <translation>Filen med sessionsnøglen kunne ikke skrives i %1.</translation>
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
        <translation>Kryds</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>Cirkel</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Square</source>
        <translation>Firkant</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Triangle</source>
        <translation>Trekant</translation>
    </message>
    <message>
        <source>Back or Menu Button</source>
        <translation>Tilbage- eller menuknap</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Guide-knap</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Startknap</translation>
    </message>
    <message>
        <source>Left Thumbstick Button</source>
        <translation>Venstre pind-knap</translation>
    </message>
    <message>
        <source>Right Thumbstick Button</source>
        <translation>Højre pind-knap</translation>
    </message>
    <message>
        <source>Left Shoulder Button</source>
        <translation>Venstre skulderknap</translation>
    </message>
    <message>
        <source>Right Shoulder Button</source>
        <translation>Højre skulderknap</translation>
    </message>
    <message>
        <source>D-Pad (Up)</source>
        <translation>Retningsknap (op)</translation>
    </message>
    <message>
        <source>D-Pad (Down)</source>
        <translation>Retningsknap (ned)</translation>
    </message>
    <message>
        <source>D-Pad (Left)</source>
        <translation>Retningsknap (venstre)</translation>
    </message>
    <message>
        <source>D-Pad (Right)</source>
        <translation>Retningsknap (højre)</translation>
    </message>
    <message>
        <source>Extra Button</source>
        <translation>Ekstra knap</translation>
    </message>
    <message>
        <source>Primary Right Paddle</source>
        <translation>Første højre paddle</translation>
    </message>
    <message>
        <source>Primary Left Paddle</source>
        <translation>Første venstre paddle</translation>
    </message>
    <message>
        <source>Secondary Right Paddle</source>
        <translation>Anden højre paddle</translation>
    </message>
    <message>
        <source>Secondary Left Paddle</source>
        <translation>Anden venstre paddle</translation>
    </message>
    <message>
        <source>Left Thumbstick (Left)</source>
        <translation>Venstre pind (venstre)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Right)</source>
        <translation>Venstre pind (højre)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Up)</source>
        <translation>Venstre pind (op)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Down)</source>
        <translation>Venstre pind (ned)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Left)</source>
        <translation>Højre pind (venstre)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Right)</source>
        <translation>Højre pind (højre)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Up)</source>
        <translation>Højre pind (op)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Down)</source>
        <translation>Højre pind (ned)</translation>
    </message>
    <message>
        <source>Left Trigger</source>
        <translation>Venstre udløser</translation>
    </message>
    <message>
        <source>Right Trigger</source>
        <translation>Højre udløser</translation>
    </message>
    <message>
        <source>Controller Settings</source>
        <translation>Controllerindstillinger</translation>
    </message>
    <message>
        <source>Select a controller</source>
        <translation>Vælg en controller</translation>
    </message>
    <message>
        <source>No controllers connected</source>
        <translation>Ingen controllere tilsluttet</translation>
    </message>
    <message>
        <source>Pair Controller</source>
        <translation>Par controller</translation>
    </message>
    <message>
        <source>Test Controller</source>
        <translation>Test controller</translation>
    </message>
    <message>
        <source>Setup Controller</source>
        <translation>Konfigurer controller</translation>
    </message>
    <message>
        <source>Pair a Kelvo Controller</source>
        <translation>Par en Kelvo Controller</translation>
    </message>
    <message>
        <source>Pair other controllers</source>
        <translation>Par andre controllere</translation>
    </message>
    <message>
        <source>Pair Kelvo Controller</source>
        <translation>Par Kelvo Controller</translation>
    </message>
    <message>
        <source>To pair via Bluetooth, turn off your Kelvo Controller by pressing and holding the Kelvo button.</source>
        <translation>Hvis du vil parre via Bluetooth, skal du slukke din Kelvo Controller ved at holde Kelvo-knappen inde.</translation>
    </message>
    <message>
        <source>Then turn it on while holding the Kelvo + B + R1 buttons for about 4 seconds until the controller chimes. The LED will rapidly blink with double blue pulses to indicate it is ready to pair.</source>
        <translation>Tænd den derefter, mens du holder knapperne Kelvo + B + R1 inde i ca. 4 sekunder, indtil controlleren giver en lyd. Lampen blinker hurtigt med dobbelte blå blink for at vise, at den er klar til parring.</translation>
    </message>
    <message>
        <source>Go to your device&apos;s Bluetooth settings and find the Kelvo Controller. It will identify itself as &apos;Kelvo Ctrl (BT) FXA...&apos;</source>
        <translation>Åbn enhedens Bluetooth-indstillinger, og find Kelvo Controller. Den vises som &apos;Kelvo Ctrl (BT) FXA...&apos;</translation>
    </message>
    <message>
        <source>Pair Game Controller</source>
        <translation>Par spilcontroller</translation>
    </message>
    <message>
        <source>Please refer to your controller&apos;s instructions to learn how to pair it with your device.</source>
        <translation>Se vejledningen til din controller for at få at vide, hvordan du parrer den med din enhed.</translation>
    </message>
    <message>
        <source>This may include putting your controller into pairing mode, going to your device&apos;s Bluetooth settings, and connecting to the controller.</source>
        <translation>Det indebærer typisk at sætte controlleren i parringstilstand, åbne enhedens Bluetooth-indstillinger og oprette forbindelse til controlleren.</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Tip:</translation>
    </message>
    <message>
        <source>The Kelvo Link app works with Kelvo Controllers as well as any other Bluetooth gamepad that is compatible with your device.</source>
        <translation>Kelvo Link-appen fungerer med Kelvo Controllere og med alle andre Bluetooth-gamepads, der er kompatible med din enhed.</translation>
    </message>
    <message>
        <source>Controllers reset</source>
        <translation>Controllere nulstillet</translation>
    </message>
    <message>
        <source>Controller mappings have been reset to default.</source>
        <translation>Controllernes knaptildelinger er nulstillet til standard.</translation>
    </message>
    <message>
        <source>Test mapping for %1</source>
        <translation>Test knaptildeling for %1</translation>
    </message>
    <message>
        <source>Setup mapping for %1</source>
        <translation>Konfigurer knaptildeling for %1</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Spring over</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Tilbage</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Start forfra</translation>
    </message>
    <message>
        <source>Currently binding: %1</source>
        <translation>Tildeler nu: %1</translation>
    </message>
    <message>
        <source>Press %1 twice to end the test</source>
        <translation>Tryk to gange på %1 for at afslutte testen</translation>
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
        <translation>Annuller</translation>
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
        <translation>Stream spil fra din computer med Kelvo.</translation>
    </message>
    <message>
        <source>Start Playing</source>
        <translation>Begynd at spille</translation>
    </message>
    <message>
        <source>Warning: Unsupported Device</source>
        <translation>Advarsel: Enheden understøttes ikke</translation>
    </message>
    <message>
        <source>This device (%1) doesn&apos;t have the network performance to stream Kelvo games.</source>
        <translation>Denne enhed (%1) har ikke netværksydelse nok til at streame Kelvo-spil.</translation>
    </message>
    <message>
        <source>Warning: Unknown Device</source>
        <translation>Advarsel: Ukendt enhed</translation>
    </message>
    <message>
        <source>Kelvo Link performance hasn&apos;t been verified on this device (%1), so it may not perform well.</source>
        <translation>Kelvo Links ydelse er ikke bekræftet på denne enhed (%1), så den fungerer muligvis ikke godt.</translation>
    </message>
    <message>
        <source>Checking...</source>
        <translation>Kontrollerer …</translation>
    </message>
    <message>
        <source>No Controller Detected</source>
        <translation>Ingen controller fundet</translation>
    </message>
    <message>
        <source>Network Test Ready</source>
        <translation>Netværkstest tilgængelig</translation>
    </message>
    <message>
        <source>Unsupported</source>
        <translation>Understøttes ikke</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Fra</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>Låst</translation>
    </message>
    <message>
        <source>VR Mode</source>
        <translation>VR-tilstand</translation>
    </message>
    <message>
        <source>Farcast active</source>
        <translation>Farcast aktiv</translation>
    </message>
    <message>
        <source>Game in progress</source>
        <translation>Spil i gang</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>Ikke tilgængelig</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>Kelvo Unavailable</source>
        <translation>Kelvo ikke tilgængelig</translation>
    </message>
    <message>
        <source>Slow Connection</source>
        <translation>Langsom forbindelse</translation>
    </message>
    <message>
        <source>Fair Connection</source>
        <translation>Rimelig forbindelse</translation>
    </message>
    <message>
        <source>Good Connection</source>
        <translation>God forbindelse</translation>
    </message>
    <message>
        <source>No computer selected</source>
        <translation>Ingen computer valgt</translation>
    </message>
    <message>
        <source>Network test not run</source>
        <translation>Netværkstest ikke kørt</translation>
    </message>
    <message>
        <source>This device&apos;s id could not be read, so it has a new one. Every computer it was paired with must be paired again.</source>
        <translation>Denne enheds id kunne ikke læses, så den har fået et nyt. Alle computere, den var parret med, skal parres igen.</translation>
    </message>
    <message>
        <source>The old file is kept as %1.</source>
        <translation>Den gamle fil er gemt som %1.</translation>
    </message>
    <message>
        <source>Pairing Needed Again</source>
        <translation>Parring kræves igen</translation>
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
        <translation>Kom i gang</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Tilbage</translation>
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
        <translation>Streaming</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Indstillinger</translation>
    </message>
</context>
<context>
    <name>CPanelStreaming</name>
    <message>
        <source>Streaming Settings</source>
        <translation>Streamingindstillinger</translation>
    </message>
    <message>
        <source>Customize</source>
        <translation>Tilpas</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Netværkstest</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Fortryd</translation>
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
        <translation>&quot;Hurtig&quot; prioriterer lav forsinkelse og høj billedhastighed frem for billedkvalitet og er god til spil i højt tempo.

&quot;Flot&quot; prioriterer billedkvalitet frem for reaktionsevne og er god til afslappede spil.

&quot;Afbalanceret&quot; forsøger at bevare en god billedkvalitet med høj billedhastighed og lav forsinkelse.

Du kan ændre disse indstillinger under streaming i Kelvos Farcast-indstillinger eller i Kelvos spiloverlay.</translation>
    </message>
    <message>
        <source>Microphone unavailable</source>
        <translation>Mikrofonen er ikke tilgængelig</translation>
    </message>
    <message>
        <source>The microphone isn&apos;t available, disabling microphone streaming.</source>
        <translation>Mikrofonen er ikke tilgængelig, så mikrofonstreaming slås fra.</translation>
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
        <translation>Automatisk (%1x%2)</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Fra</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Til</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Fast</source>
        <translation>Hurtig</translation>
    </message>
    <message>
        <source>Balanced</source>
        <translation>Afbalanceret</translation>
    </message>
    <message>
        <source>Beautiful</source>
        <translation>Flot</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Lyd</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Stereo</translation>
    </message>
    <message>
        <source>Quadraphonic (2 front, 2 rear)</source>
        <translation>Kvadrofoni (2 for, 2 bag)</translation>
    </message>
    <message>
        <source>5.1 Surround</source>
        <translation>5.1 surround</translation>
    </message>
    <message>
        <source>7.1 Surround</source>
        <translation>7.1 surround</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Mikrofon</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Styring</translation>
    </message>
    <message>
        <source>Window Mode</source>
        <translation>Vinduestilstand</translation>
    </message>
    <message>
        <source>Fullscreen</source>
        <translation>Fuld skærm</translation>
    </message>
    <message>
        <source>Windowed</source>
        <translation>Vindue</translation>
    </message>
    <message>
        <source>Game Shortcuts</source>
        <translation>Genveje til spil</translation>
    </message>
    <message>
        <source>Launch Mode</source>
        <translation>Starttilstand</translation>
    </message>
    <message>
        <source>Lounge View</source>
        <translation>Stuevisning</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>Skrivebord</translation>
    </message>
    <message>
        <source>Bandwidth Limit</source>
        <translation>Båndbreddegrænse</translation>
    </message>
    <message>
        <source>Automatic (recommended)</source>
        <translation>Automatisk (anbefalet)</translation>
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
        <translation>Ubegrænset</translation>
    </message>
    <message>
        <source>Framerate Limit</source>
        <translation>Billedhastighedsgrænse</translation>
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
        <translation>Opløsningsgrænse</translation>
    </message>
    <message>
        <source>Performance Overlay</source>
        <translation>Ydelsesoverlay</translation>
    </message>
    <message>
        <source>Show Icons</source>
        <translation>Vis ikoner</translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation>Vis detaljer</translation>
    </message>
    <message>
        <source>Controller Overlay</source>
        <translation>Controlleroverlay</translation>
    </message>
    <message>
        <source>Default Button</source>
        <translation>Standardknap</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Startknap</translation>
    </message>
    <message>
        <source>Back Button</source>
        <translation>Tilbage-knap</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Guide-knap</translation>
    </message>
    <message>
        <source>Y Button</source>
        <translation>Y-knap</translation>
    </message>
    <message>
        <source>Hardware Decoding</source>
        <translation>Hardwareafkodning</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>Ikke tilgængelig</translation>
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
        <translation>Netværk med lav forsinkelse</translation>
    </message>
    <message>
        <source>Audio Buffer Size</source>
        <translation>Størrelse på lydbuffer</translation>
    </message>
    <message>
        <source>Unspecified</source>
        <translation>Ikke angivet</translation>
    </message>
    <message>
        <source>Automatic (20 ms)</source>
        <translation>Automatisk (20 ms)</translation>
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
        <translation>Ukomprimeret lyd</translation>
    </message>
    <message>
        <source>Automatic (enabled)</source>
        <translation>Automatisk (til)</translation>
    </message>
    <message>
        <source>My Devices</source>
        <translation>Mine enheder</translation>
    </message>
    <message>
        <source>All Devices</source>
        <translation>Alle enheder</translation>
    </message>
    <message>
        <source>Allow Direct Connection</source>
        <translation>Tillad direkte forbindelse</translation>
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
        <translation>Skift til betaversionen</translation>
    </message>
    <message>
        <source>Switch to public build</source>
        <translation>Skift til den offentlige version</translation>
    </message>
    <message>
        <source>Send feedback to %1</source>
        <translation>Send feedback til %1</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Support</translation>
    </message>
    <message>
        <source>Improving Wireless</source>
        <translation>Forbedring af trådløs forbindelse</translation>
    </message>
    <message>
        <source>Troubleshooting</source>
        <translation>Fejlfinding</translation>
    </message>
    <message>
        <source>Community</source>
        <translation>Fællesskab</translation>
    </message>
    <message>
        <source>Troubleshoot your device and connect with Kelvo Link users:
%1
</source>
        <translation>Foretag fejlfinding på din enhed, og kom i kontakt med andre brugere af Kelvo Link:
%1
</translation>
    </message>
    <message>
        <source>Or, simply scan this QR code below with your mobile device:</source>
        <translation>Eller scan blot QR-koden herunder med din mobilenhed:</translation>
    </message>
    <message>
        <source>Kelvo Link version %1</source>
        <translation>Kelvo Link version %1</translation>
    </message>
    <message>
        <source>No support site set</source>
        <translation>Intet supportwebsted angivet</translation>
    </message>
    <message>
        <source>This link has no address yet. Name the support site as %1 in %2.</source>
        <translation>Dette link har endnu ingen adresse. Angiv supportwebstedet som %1 i %2.</translation>
    </message>
</context>
<context>
    <name>CPanelVirtualHere</name>
    <message>
        <source>VirtualHere Settings</source>
        <translation>VirtualHere-indstillinger</translation>
    </message>
    <message>
        <source>USB devices such as racing wheels and joysticks can be shared directly with the remote computer using the third party product VirtualHere, available for purchase in the Kelvo Store.</source>
        <translation>USB-enheder som rat og joysticks kan deles direkte med fjerncomputeren ved hjælp af tredjepartsproduktet VirtualHere, som kan købes i Kelvo Store.</translation>
    </message>
    <message>
        <source>There are no USB devices plugged in.</source>
        <translation>Der er ingen USB-enheder tilsluttet.</translation>
    </message>
    <message>
        <source>Ignored</source>
        <translation>Ignoreret</translation>
    </message>
    <message>
        <source>Shared</source>
        <translation>Delt</translation>
    </message>
</context>
<context>
    <name>CPanelWelcome</name>
    <message>
        <source>Welcome to Kelvo Link</source>
        <translation>Velkommen til Kelvo Link</translation>
    </message>
    <message>
        <source>Stream games from your computer with Kelvo.</source>
        <translation>Stream spil fra din computer med Kelvo.</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>Kom i gang</translation>
    </message>
</context>
<context>
    <name>CPresetWidget</name>
    <message>
        <source>Default</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Enhanced 1080p</source>
        <translation>Forbedret 1080p</translation>
    </message>
    <message>
        <source>Enhanced 4K</source>
        <translation>Forbedret 4K</translation>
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
        <translation>Touch-controller</translation>
    </message>
</context>
</TS>
