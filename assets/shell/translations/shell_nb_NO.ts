<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="nb_NO" sourcelanguage="en_US">
<context>
    <name>CHostEntry</name>
    <message>
        <source>Done</source>
        <translation>Ferdig</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Avbryt</translation>
    </message>
</context>
<context>
    <name>CPINEntry</name>
    <message>
        <source>Done</source>
        <translation>Ferdig</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Avbryt</translation>
    </message>
</context>
<context>
    <name>CPanelComputers</name>
    <message>
        <source>Scanning for Computers</source>
        <translation>Søker etter datamaskiner</translation>
    </message>
    <message>
        <source>Scanning for computers running Kelvo...</source>
        <translation>Søker etter datamaskiner som kjører Kelvo …</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Hopp over</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Nettverkstest</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>Søk på nytt</translation>
    </message>
    <message>
        <source>Other Computer</source>
        <translation>Annen datamaskin</translation>
    </message>
    <message>
        <source>Connect to Computer</source>
        <translation>Koble til datamaskin</translation>
    </message>
    <message>
        <source>Computer Settings</source>
        <translation>Datamaskininnstillinger</translation>
    </message>
    <message>
        <source>Select a computer</source>
        <translation>Velg en datamaskin</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.

Visit %1 for help.</source>
        <translation>Fant ingen datamaskiner som kjører Kelvo. Bruk knappen «Annen datamaskin» for å pare med datamaskinen din.

Besøk %1 for å få hjelp.</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Paring</translation>
    </message>
    <message>
        <source>Connecting to Kelvo...</source>
        <translation>Kobler til Kelvo …</translation>
    </message>
    <message>
        <source>Waiting for PIN...</source>
        <translation>Venter på PIN-kode …</translation>
    </message>
    <message>
        <source>1. Go to Kelvo and click Kelvo &gt; Settings &gt; Farcast
2. Click on Pair Kelvo Link
3. Enter this PIN to continue</source>
        <translation>1. Klikk på Kelvo &gt; Innstillinger &gt; Farcast i Kelvo
2. Klikk på «Par Kelvo Link»
3. Skriv inn denne PIN-koden for å fortsette</translation>
    </message>
    <message>
        <source>Can&apos;t pair with Kelvo</source>
        <translation>Kan ikke pare med Kelvo</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Tips:</translation>
    </message>
    <message>
        <source>To use the Kelvo Link app, this device needs to be paired with a computer running Kelvo.</source>
        <translation>For å bruke Kelvo Link-appen må denne enheten være paret med en datamaskin som kjører Kelvo.</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Godkjenning avslått</translation>
    </message>
    <message>
        <source>Remote Kelvo client is not logged in</source>
        <translation>Kelvo-klienten på den eksterne datamaskinen er ikke logget på</translation>
    </message>
    <message>
        <source>Remote Kelvo client is offline</source>
        <translation>Kelvo-klienten på den eksterne datamaskinen er frakoblet</translation>
    </message>
    <message>
        <source>Remote Kelvo client is currently authorizing another device</source>
        <translation>Kelvo-klienten på den eksterne datamaskinen godkjenner en annen enhet akkurat nå</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Tidsavbrudd for godkjenningen</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to Kelvo servers</source>
        <translation>Kunne ikke koble til Kelvo-serverne</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Ukjent feil</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.</source>
        <translation>Fant ingen datamaskiner som kjører Kelvo. Bruk knappen «Annen datamaskin» for å pare med datamaskinen din.</translation>
    </message>
</context>
<context>
    <name>CPanelConnect</name>
    <message>
        <source>Connect</source>
        <translation>Koble til</translation>
    </message>
    <message>
        <source>Enter a numeric PIN to connect to the remote computer</source>
        <translation>Skriv inn en numerisk PIN-kode for å koble til den eksterne datamaskinen</translation>
    </message>
    <message>
        <source>To update security code: Kelvo &gt; Settings &gt; Farcast &gt; Set PIN</source>
        <translation>Endre sikkerhetskode: Kelvo &gt; Innstillinger &gt; Farcast &gt; Angi PIN-kode</translation>
    </message>
    <message>
        <source>Can&apos;t connect to %1</source>
        <translation>Kan ikke koble til %1</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Kobler til …</translation>
    </message>
    <message>
        <source>Connecting to %1</source>
        <translation>Kobler til %1</translation>
    </message>
    <message>
        <source>Updating game...</source>
        <translation>Oppdaterer spillet …</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Paring</translation>
    </message>
    <message>
        <source>Enter the following code into Kelvo running on %1.</source>
        <translation>Skriv inn følgende kode i Kelvo på %1.</translation>
    </message>
    <message>
        <source>Testing Network</source>
        <translation>Tester nettverket</translation>
    </message>
    <message>
        <source>Testing connection to %1 at %2 Mb/s</source>
        <translation>Tester tilkoblingen til %1 med %2 Mbit/s</translation>
    </message>
    <message>
        <source>Network Test Failed</source>
        <translation>Nettverkstesten mislyktes</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to %1 on port %2</source>
        <translation>Kunne ikke koble til %1 på port %2</translation>
    </message>
    <message>
        <source>Network Test Complete</source>
        <translation>Nettverkstesten er fullført</translation>
    </message>
    <message>
        <source>Your network may have trouble streaming. Would you like to optimize your streaming settings for low bandwidth?

You can customize your settings anytime.</source>
        <translation>Nettverket ditt kan få problemer med strømming. Vil du optimalisere strømmeinnstillingene for lav båndbredde?

Du kan når som helst tilpasse innstillingene.</translation>
    </message>
    <message>
        <source>Your network is great for streaming. Would you like to optimize your streaming settings for high quality?

You can customize your settings anytime.</source>
        <translation>Nettverket ditt passer utmerket for strømming. Vil du optimalisere strømmeinnstillingene for høy kvalitet?

Du kan når som helst tilpasse innstillingene.</translation>
    </message>
    <message>
        <source>Streaming bandwidth test successful up to %1 Mb/s</source>
        <translation>Båndbreddetesten var vellykket opptil %1 Mbit/s</translation>
    </message>
    <message>
        <source>Your network looks like it will work well with Kelvo Link.</source>
        <translation>Nettverket ditt ser ut til å fungere godt med Kelvo Link.</translation>
    </message>
    <message>
        <source>Your network may have some quality issues but looks like it will work streaming casual games.</source>
        <translation>Nettverket ditt kan ha noen kvalitetsproblemer, men ser ut til å holde for strømming av enklere spill.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please use a wired network for the best experience.</source>
        <translation>Nettverket ditt fungerer kanskje ikke godt med Kelvo Link. Bruk et kablet nettverk for best mulig opplevelse.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please make sure you&apos;re using a 5 GHz network and are close to the wireless router.</source>
        <translation>Nettverket ditt fungerer kanskje ikke godt med Kelvo Link. Sørg for at du bruker et 5 GHz-nettverk og er nær den trådløse ruteren.</translation>
    </message>
    <message>
        <source>(%1% frame loss, %2ms network variance)</source>
        <translation>(%1 % tapte bilder, %2 ms nettverksvariasjon)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Avbryt</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Godkjenning avslått</translation>
    </message>
    <message>
        <source>Kelvo client is not logged in</source>
        <translation>Kelvo-klienten er ikke logget på</translation>
    </message>
    <message>
        <source>Kelvo client is offline</source>
        <translation>Kelvo-klienten er frakoblet</translation>
    </message>
    <message>
        <source>Kelvo client is currently authorizing another device</source>
        <translation>Kelvo-klienten godkjenner en annen enhet akkurat nå</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Tidsavbrudd for godkjenningen</translation>
    </message>
    <message>
        <source>Streaming canceled on the remote computer</source>
        <translation>Strømmingen ble avbrutt på den eksterne datamaskinen</translation>
    </message>
    <message>
        <source>Streaming is disabled in the settings on the remote computer</source>
        <translation>Strømming er slått av i innstillingene på den eksterne datamaskinen</translation>
    </message>
    <message>
        <source>Streaming requires additional driver installation.

Please follow the Kelvo prompts on the remote computer.</source>
        <translation>Strømming krever at flere drivere installeres.

Følg instruksjonene fra Kelvo på den eksterne datamaskinen.</translation>
    </message>
    <message>
        <source>The screen is locked on the remote computer</source>
        <translation>Skjermen på den eksterne datamaskinen er låst</translation>
    </message>
    <message>
        <source>Kelvo client is currently broadcasting a video stream</source>
        <translation>Kelvo-klienten sender en videostrøm akkurat nå</translation>
    </message>
    <message>
        <source>Kelvo client is currently in VR mode</source>
        <translation>Kelvo-klienten er i VR-modus akkurat nå</translation>
    </message>
    <message>
        <source>Kelvo Link Anywhere is not currently available</source>
        <translation>Kelvo Link Anywhere er ikke tilgjengelig akkurat nå</translation>
    </message>
    <message>
        <source>Couldn&apos;t start streaming on the remote computer</source>
        <translation>Kunne ikke starte strømming på den eksterne datamaskinen</translation>
    </message>
    <message>
        <source>Quick launch isn&apos;t possible.

Start streaming normally and then launch the game from Kelvo.</source>
        <translation>Hurtigstart er ikke mulig.

Start strømmingen på vanlig måte, og start deretter spillet fra Kelvo.</translation>
    </message>
    <message>
        <source>Please make sure it is turned on and Kelvo is running.</source>
        <translation>Sørg for at datamaskinen er slått på og at Kelvo kjører.</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Ukjent feil</translation>
    </message>
    <message>
        <source>Bummer...</source>
        <translation>Synd …</translation>
    </message>
    <message>
        <source>Oh snap!</source>
        <translation>Oi sann!</translation>
    </message>
    <message>
        <source>Darn...</source>
        <translation>Søren …</translation>
    </message>
    <message>
        <source>Okay...</source>
        <translation>Nåvel …</translation>
    </message>
    <message>
        <source>Hmm...</source>
        <translation>Hmm …</translation>
    </message>
    <message>
        <source>Not bad...</source>
        <translation>Ikke verst …</translation>
    </message>
    <message>
        <source>Fantastic!</source>
        <translation>Fantastisk!</translation>
    </message>
    <message>
        <source>Awesome!</source>
        <translation>Kjempebra!</translation>
    </message>
    <message>
        <source>Great!</source>
        <translation>Supert!</translation>
    </message>
    <message>
        <source>The session key file could not be written to %1.</source>
        <translation>Filen med øktnøkkelen kunne ikke skrives til %1.</translation>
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
        <translation>Kryss</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>Sirkel</translation>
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
        <translation>Tilbake- eller menyknapp</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Guide-knapp</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Startknapp</translation>
    </message>
    <message>
        <source>Left Thumbstick Button</source>
        <translation>Venstre styrespak-knapp</translation>
    </message>
    <message>
        <source>Right Thumbstick Button</source>
        <translation>Høyre styrespak-knapp</translation>
    </message>
    <message>
        <source>Left Shoulder Button</source>
        <translation>Venstre skulderknapp</translation>
    </message>
    <message>
        <source>Right Shoulder Button</source>
        <translation>Høyre skulderknapp</translation>
    </message>
    <message>
        <source>D-Pad (Up)</source>
        <translation>Retningsknapp (opp)</translation>
    </message>
    <message>
        <source>D-Pad (Down)</source>
        <translation>Retningsknapp (ned)</translation>
    </message>
    <message>
        <source>D-Pad (Left)</source>
        <translation>Retningsknapp (venstre)</translation>
    </message>
    <message>
        <source>D-Pad (Right)</source>
        <translation>Retningsknapp (høyre)</translation>
    </message>
    <message>
        <source>Extra Button</source>
        <translation>Ekstra knapp</translation>
    </message>
    <message>
        <source>Primary Right Paddle</source>
        <translation>Første høyre åre</translation>
    </message>
    <message>
        <source>Primary Left Paddle</source>
        <translation>Første venstre åre</translation>
    </message>
    <message>
        <source>Secondary Right Paddle</source>
        <translation>Andre høyre åre</translation>
    </message>
    <message>
        <source>Secondary Left Paddle</source>
        <translation>Andre venstre åre</translation>
    </message>
    <message>
        <source>Left Thumbstick (Left)</source>
        <translation>Venstre styrespak (venstre)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Right)</source>
        <translation>Venstre styrespak (høyre)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Up)</source>
        <translation>Venstre styrespak (opp)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Down)</source>
        <translation>Venstre styrespak (ned)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Left)</source>
        <translation>Høyre styrespak (venstre)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Right)</source>
        <translation>Høyre styrespak (høyre)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Up)</source>
        <translation>Høyre styrespak (opp)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Down)</source>
        <translation>Høyre styrespak (ned)</translation>
    </message>
    <message>
        <source>Left Trigger</source>
        <translation>Venstre avtrekker</translation>
    </message>
    <message>
        <source>Right Trigger</source>
        <translation>Høyre avtrekker</translation>
    </message>
    <message>
        <source>Controller Settings</source>
        <translation>Kontrollerinnstillinger</translation>
    </message>
    <message>
        <source>Select a controller</source>
        <translation>Velg en kontroller</translation>
    </message>
    <message>
        <source>No controllers connected</source>
        <translation>Ingen kontrollere tilkoblet</translation>
    </message>
    <message>
        <source>Pair Controller</source>
        <translation>Par kontroller</translation>
    </message>
    <message>
        <source>Test Controller</source>
        <translation>Test kontroller</translation>
    </message>
    <message>
        <source>Setup Controller</source>
        <translation>Konfigurer kontroller</translation>
    </message>
    <message>
        <source>Pair a Kelvo Controller</source>
        <translation>Par en Kelvo Controller</translation>
    </message>
    <message>
        <source>Pair other controllers</source>
        <translation>Par andre kontrollere</translation>
    </message>
    <message>
        <source>Pair Kelvo Controller</source>
        <translation>Par Kelvo Controller</translation>
    </message>
    <message>
        <source>To pair via Bluetooth, turn off your Kelvo Controller by pressing and holding the Kelvo button.</source>
        <translation>For å pare via Bluetooth slår du av Kelvo Controller ved å holde inne Kelvo-knappen.</translation>
    </message>
    <message>
        <source>Then turn it on while holding the Kelvo + B + R1 buttons for about 4 seconds until the controller chimes. The LED will rapidly blink with double blue pulses to indicate it is ready to pair.</source>
        <translation>Slå den deretter på mens du holder inne knappene Kelvo + B + R1 i omtrent 4 sekunder, til kontrolleren gir fra seg en lyd. Lampen blinker raskt med doble blå pulser for å vise at den er klar til paring.</translation>
    </message>
    <message>
        <source>Go to your device&apos;s Bluetooth settings and find the Kelvo Controller. It will identify itself as &apos;Kelvo Ctrl (BT) FXA...&apos;</source>
        <translation>Åpne Bluetooth-innstillingene på enheten og finn Kelvo Controller. Den vises som &apos;Kelvo Ctrl (BT) FXA...&apos;</translation>
    </message>
    <message>
        <source>Pair Game Controller</source>
        <translation>Par spillkontroller</translation>
    </message>
    <message>
        <source>Please refer to your controller&apos;s instructions to learn how to pair it with your device.</source>
        <translation>Se bruksanvisningen for kontrolleren for å finne ut hvordan du parer den med enheten.</translation>
    </message>
    <message>
        <source>This may include putting your controller into pairing mode, going to your device&apos;s Bluetooth settings, and connecting to the controller.</source>
        <translation>Vanligvis må du sette kontrolleren i paringsmodus, åpne Bluetooth-innstillingene på enheten og koble til kontrolleren.</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Tips:</translation>
    </message>
    <message>
        <source>The Kelvo Link app works with Kelvo Controllers as well as any other Bluetooth gamepad that is compatible with your device.</source>
        <translation>Kelvo Link-appen fungerer med Kelvo Controller og med alle andre Bluetooth-spillkontrollere som er kompatible med enheten din.</translation>
    </message>
    <message>
        <source>Controllers reset</source>
        <translation>Kontrollerne er tilbakestilt</translation>
    </message>
    <message>
        <source>Controller mappings have been reset to default.</source>
        <translation>Knappetilordningene for kontrollerne er tilbakestilt til standard.</translation>
    </message>
    <message>
        <source>Test mapping for %1</source>
        <translation>Test knappetilordning for %1</translation>
    </message>
    <message>
        <source>Setup mapping for %1</source>
        <translation>Konfigurer knappetilordning for %1</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Hopp over</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Tilbake</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Start på nytt</translation>
    </message>
    <message>
        <source>Currently binding: %1</source>
        <translation>Tilordner nå: %1</translation>
    </message>
    <message>
        <source>Press %1 twice to end the test</source>
        <translation>Trykk %1 to ganger for å avslutte testen</translation>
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
        <translation>Avbryt</translation>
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
        <translation>Strøm spill fra datamaskinen din med Kelvo.</translation>
    </message>
    <message>
        <source>Start Playing</source>
        <translation>Begynn å spille</translation>
    </message>
    <message>
        <source>Warning: Unsupported Device</source>
        <translation>Advarsel: Enheten støttes ikke</translation>
    </message>
    <message>
        <source>This device (%1) doesn&apos;t have the network performance to stream Kelvo games.</source>
        <translation>Denne enheten (%1) har ikke god nok nettverksytelse til å strømme Kelvo-spill.</translation>
    </message>
    <message>
        <source>Warning: Unknown Device</source>
        <translation>Advarsel: Ukjent enhet</translation>
    </message>
    <message>
        <source>Kelvo Link performance hasn&apos;t been verified on this device (%1), so it may not perform well.</source>
        <translation>Ytelsen til Kelvo Link er ikke bekreftet på denne enheten (%1), så den fungerer kanskje ikke godt.</translation>
    </message>
    <message>
        <source>Checking...</source>
        <translation>Kontrollerer …</translation>
    </message>
    <message>
        <source>No Controller Detected</source>
        <translation>Ingen kontroller funnet</translation>
    </message>
    <message>
        <source>Network Test Ready</source>
        <translation>Nettverkstest tilgjengelig</translation>
    </message>
    <message>
        <source>Unsupported</source>
        <translation>Støttes ikke</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Av</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>Låst</translation>
    </message>
    <message>
        <source>VR Mode</source>
        <translation>VR-modus</translation>
    </message>
    <message>
        <source>Farcast active</source>
        <translation>Farcast aktiv</translation>
    </message>
    <message>
        <source>Game in progress</source>
        <translation>Spill pågår</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>Utilgjengelig</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Frakoblet</translation>
    </message>
    <message>
        <source>Kelvo Unavailable</source>
        <translation>Kelvo utilgjengelig</translation>
    </message>
    <message>
        <source>Slow Connection</source>
        <translation>Treg tilkobling</translation>
    </message>
    <message>
        <source>Fair Connection</source>
        <translation>Grei tilkobling</translation>
    </message>
    <message>
        <source>Good Connection</source>
        <translation>God tilkobling</translation>
    </message>
    <message>
        <source>No computer selected</source>
        <translation>Ingen datamaskin valgt</translation>
    </message>
    <message>
        <source>Network test not run</source>
        <translation>Nettverkstest ikke kjørt</translation>
    </message>
    <message>
        <source>This device&apos;s id could not be read, so it has a new one. Every computer it was paired with must be paired again.</source>
        <translation>Denne enhetens ID kunne ikke leses, så den har fått en ny. Alle datamaskiner den var paret med, må pares på nytt.</translation>
    </message>
    <message>
        <source>The old file is kept as %1.</source>
        <translation>Den gamle filen er tatt vare på som %1.</translation>
    </message>
    <message>
        <source>Pairing Needed Again</source>
        <translation>Ny paring kreves</translation>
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
        <translation>Tilbake</translation>
    </message>
</context>
<context>
    <name>CPanelSettings</name>
    <message>
        <source>Computer</source>
        <translation>Datamaskin</translation>
    </message>
    <message>
        <source>Controller</source>
        <translation>Kontroller</translation>
    </message>
    <message>
        <source>VirtualHere</source>
        <translation>VirtualHere</translation>
    </message>
    <message>
        <source>Streaming</source>
        <translation>Strømming</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Innstillinger</translation>
    </message>
</context>
<context>
    <name>CPanelStreaming</name>
    <message>
        <source>Streaming Settings</source>
        <translation>Strømmeinnstillinger</translation>
    </message>
    <message>
        <source>Customize</source>
        <translation>Tilpass</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Nettverkstest</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Angre</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Tips:</translation>
    </message>
    <message>
        <source>Fast optimizes for low latency and high framerate over visual quality and is useful for fast paced games.

Beautiful optimizes for visual quality over responsiveness and is useful for casual games.

Balanced tries to maintain good visual quality while keeping high framerate and low latency.

You can adjust these settings while streaming by going to the Kelvo Farcast settings or opening the Kelvo game overlay.</source>
        <translation>«Rask» prioriterer lav forsinkelse og høy bildefrekvens foran bildekvalitet og passer for spill i høyt tempo.

«Vakker» prioriterer bildekvalitet foran respons og passer for enklere spill.

«Balansert» prøver å holde god bildekvalitet med høy bildefrekvens og lav forsinkelse.

Du kan endre disse innstillingene under strømming i Farcast-innstillingene i Kelvo eller i spilloverlegget til Kelvo.</translation>
    </message>
    <message>
        <source>Microphone unavailable</source>
        <translation>Mikrofonen er utilgjengelig</translation>
    </message>
    <message>
        <source>The microphone isn&apos;t available, disabling microphone streaming.</source>
        <translation>Mikrofonen er ikke tilgjengelig, så mikrofonstrømming slås av.</translation>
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
        <translation>Av</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>På</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Fast</source>
        <translation>Rask</translation>
    </message>
    <message>
        <source>Balanced</source>
        <translation>Balansert</translation>
    </message>
    <message>
        <source>Beautiful</source>
        <translation>Vakker</translation>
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
        <translation>Kvadrofoni (2 foran, 2 bak)</translation>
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
        <translation>Vindusmodus</translation>
    </message>
    <message>
        <source>Fullscreen</source>
        <translation>Fullskjerm</translation>
    </message>
    <message>
        <source>Windowed</source>
        <translation>Vindu</translation>
    </message>
    <message>
        <source>Game Shortcuts</source>
        <translation>Snarveier til spill</translation>
    </message>
    <message>
        <source>Launch Mode</source>
        <translation>Startmodus</translation>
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
        <translation>Båndbreddegrense</translation>
    </message>
    <message>
        <source>Automatic (recommended)</source>
        <translation>Automatisk (anbefalt)</translation>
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
        <translation>Ubegrenset</translation>
    </message>
    <message>
        <source>Framerate Limit</source>
        <translation>Bildefrekvensgrense</translation>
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
        <translation>Oppløsningsgrense</translation>
    </message>
    <message>
        <source>Performance Overlay</source>
        <translation>Ytelsesoverlegg</translation>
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
        <translation>Kontrolleroverlegg</translation>
    </message>
    <message>
        <source>Default Button</source>
        <translation>Standardknapp</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Startknapp</translation>
    </message>
    <message>
        <source>Back Button</source>
        <translation>Tilbake-knapp</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Guide-knapp</translation>
    </message>
    <message>
        <source>Y Button</source>
        <translation>Y-knapp</translation>
    </message>
    <message>
        <source>Hardware Decoding</source>
        <translation>Maskinvaredekoding</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>Ikke tilgjengelig</translation>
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
        <translation>Nettverk med lav forsinkelse</translation>
    </message>
    <message>
        <source>Audio Buffer Size</source>
        <translation>Størrelse på lydbuffer</translation>
    </message>
    <message>
        <source>Unspecified</source>
        <translation>Ikke angitt</translation>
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
        <translation>Ukomprimert lyd</translation>
    </message>
    <message>
        <source>Automatic (enabled)</source>
        <translation>Automatisk (på)</translation>
    </message>
    <message>
        <source>My Devices</source>
        <translation>Mine enheter</translation>
    </message>
    <message>
        <source>All Devices</source>
        <translation>Alle enheter</translation>
    </message>
    <message>
        <source>Allow Direct Connection</source>
        <translation>Tillat direkte tilkobling</translation>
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
        <translation>Bytt til betaversjonen</translation>
    </message>
    <message>
        <source>Switch to public build</source>
        <translation>Bytt til den offentlige versjonen</translation>
    </message>
    <message>
        <source>Send feedback to %1</source>
        <translation>Send tilbakemelding til %1</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Støtte</translation>
    </message>
    <message>
        <source>Improving Wireless</source>
        <translation>Forbedre trådløs tilkobling</translation>
    </message>
    <message>
        <source>Troubleshooting</source>
        <translation>Feilsøking</translation>
    </message>
    <message>
        <source>Community</source>
        <translation>Fellesskap</translation>
    </message>
    <message>
        <source>Troubleshoot your device and connect with Kelvo Link users:
%1
</source>
        <translation>Feilsøk enheten din og kom i kontakt med andre brukere av Kelvo Link:
%1
</translation>
    </message>
    <message>
        <source>Or, simply scan this QR code below with your mobile device:</source>
        <translation>Eller skann QR-koden nedenfor med mobilenheten din:</translation>
    </message>
    <message>
        <source>Kelvo Link version %1</source>
        <translation>Kelvo Link versjon %1</translation>
    </message>
    <message>
        <source>No support site set</source>
        <translation>Ingen kundestøtteside er angitt</translation>
    </message>
    <message>
        <source>This link has no address yet. Name the support site as %1 in %2.</source>
        <translation>Denne lenken har ingen adresse ennå. Angi kundestøttesiden som %1 i %2.</translation>
    </message>
</context>
<context>
    <name>CPanelVirtualHere</name>
    <message>
        <source>VirtualHere Settings</source>
        <translation>VirtualHere-innstillinger</translation>
    </message>
    <message>
        <source>USB devices such as racing wheels and joysticks can be shared directly with the remote computer using the third party product VirtualHere, available for purchase in the Kelvo Store.</source>
        <translation>USB-enheter som ratt og styrespaker kan deles direkte med den eksterne datamaskinen ved hjelp av tredjepartsproduktet VirtualHere, som kan kjøpes i Kelvo Store.</translation>
    </message>
    <message>
        <source>There are no USB devices plugged in.</source>
        <translation>Ingen USB-enheter er koblet til.</translation>
    </message>
    <message>
        <source>Ignored</source>
        <translation>Ignorert</translation>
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
        <translation>Strøm spill fra datamaskinen din med Kelvo.</translation>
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
        <translation>Berøringskontroller</translation>
    </message>
</context>
</TS>
