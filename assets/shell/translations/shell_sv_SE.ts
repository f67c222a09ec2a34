<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="sv_SE" sourcelanguage="en_US">
<context>
    <name>CHostEntry</name>
    <message>
        <source>Done</source>
        <translation>Klar</translation>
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
        <translation>Klar</translation>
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
        <translation>Söker efter datorer</translation>
    </message>
    <message>
        <source>Scanning for computers running Kelvo...</source>
        <translation>Söker efter datorer som kör Kelvo …</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Hoppa över</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Nätverkstest</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>Sök igen</translation>
    </message>
    <message>
        <source>Other Computer</source>
        <translation>Annan dator</translation>
    </message>
    <message>
        <source>Connect to Computer</source>
        <translation>Anslut till dator</translation>
    </message>
    <message>
        <source>Computer Settings</source>
        <translation>Datorinställningar</translation>
    </message>
    <message>
        <source>Select a computer</source>
        <translation>Välj en dator</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.

Visit %1 for help.</source>
        <translation>Inga datorer som kör Kelvo hittades. Använd knappen ”Annan dator” för att parkoppla med din dator.

Besök %1 för hjälp.</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Parkoppling</translation>
    </message>
    <message>
        <source>Connecting to Kelvo...</source>
        <translation>Ansluter till Kelvo …</translation>
    </message>
    <message>
        <source>Waiting for PIN...</source>
        <translation>Väntar på PIN-kod …</translation>
    </message>
    <message>
        <source>1. Go to Kelvo and click Kelvo &gt; Settings &gt; Farcast
2. Click on Pair Kelvo Link
3. Enter this PIN to continue</source>
        <translation>1. Klicka på Kelvo &gt; Inställningar &gt; Farcast i Kelvo
2. Klicka på ”Parkoppla Kelvo Link”
3. Ange den här PIN-koden för att fortsätta</translation>
    </message>
    <message>
        <source>Can&apos;t pair with Kelvo</source>
        <translation>Det går inte att parkoppla med Kelvo</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Tips:</translation>
    </message>
    <message>
        <source>To use the Kelvo Link app, this device needs to be paired with a computer running Kelvo.</source>
        <translation>För att använda appen Kelvo Link måste den här enheten vara parkopplad med en dator som kör Kelvo.</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Auktorisering nekad</translation>
    </message>
    <message>
        <source>Remote Kelvo client is not logged in</source>
        <translation>Kelvo-klienten på fjärrdatorn är inte inloggad</translation>
    </message>
    <message>
        <source>Remote Kelvo client is offline</source>
        <translation>Kelvo-klienten på fjärrdatorn är offline</translation>
    </message>
    <message>
        <source>Remote Kelvo client is currently authorizing another device</source>
        <translation>Kelvo-klienten på fjärrdatorn auktoriserar en annan enhet just nu</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Tidsgränsen för auktoriseringen överskreds</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to Kelvo servers</source>
        <translation>Det gick inte att ansluta till Kelvos servrar</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Okänt fel</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.</source>
        <translation>Inga datorer som kör Kelvo hittades. Använd knappen ”Annan dator” för att parkoppla med din dator.</translation>
    </message>
</context>
<context>
    <name>CPanelConnect</name>
    <message>
        <source>Connect</source>
        <translation>Anslut</translation>
    </message>
    <message>
        <source>Enter a numeric PIN to connect to the remote computer</source>
        <translation>Ange en numerisk PIN-kod för att ansluta till fjärrdatorn</translation>
    </message>
    <message>
        <source>To update security code: Kelvo &gt; Settings &gt; Farcast &gt; Set PIN</source>
        <translation>Ändra säkerhetskod: Kelvo &gt; Inställningar &gt; Farcast &gt; Ange PIN-kod</translation>
    </message>
    <message>
        <source>Can&apos;t connect to %1</source>
        <translation>Det går inte att ansluta till %1</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Ansluter …</translation>
    </message>
    <message>
        <source>Connecting to %1</source>
        <translation>Ansluter till %1</translation>
    </message>
    <message>
        <source>Updating game...</source>
        <translation>Uppdaterar spelet …</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Parkoppling</translation>
    </message>
    <message>
        <source>Enter the following code into Kelvo running on %1.</source>
        <translation>Ange följande kod i Kelvo på %1.</translation>
    </message>
    <message>
        <source>Testing Network</source>
        <translation>Testar nätverket</translation>
    </message>
    <message>
        <source>Testing connection to %1 at %2 Mb/s</source>
        <translation>Testar anslutningen till %1 med %2 Mbit/s</translation>
    </message>
    <message>
        <source>Network Test Failed</source>
        <translation>Nätverkstestet misslyckades</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to %1 on port %2</source>
        <translation>Det gick inte att ansluta till %1 på port %2</translation>
    </message>
    <message>
        <source>Network Test Complete</source>
        <translation>Nätverkstestet är klart</translation>
    </message>
    <message>
        <source>Your network may have trouble streaming. Would you like to optimize your streaming settings for low bandwidth?

You can customize your settings anytime.</source>
        <translation>Ditt nätverk kan få problem med streaming. Vill du optimera streaminginställningarna för låg bandbredd?

Du kan ändra inställningarna när som helst.</translation>
    </message>
    <message>
        <source>Your network is great for streaming. Would you like to optimize your streaming settings for high quality?

You can customize your settings anytime.</source>
        <translation>Ditt nätverk passar utmärkt för streaming. Vill du optimera streaminginställningarna för hög kvalitet?

Du kan ändra inställningarna när som helst.</translation>
    </message>
    <message>
        <source>Streaming bandwidth test successful up to %1 Mb/s</source>
        <translation>Bandbreddstestet lyckades upp till %1 Mbit/s</translation>
    </message>
    <message>
        <source>Your network looks like it will work well with Kelvo Link.</source>
        <translation>Ditt nätverk ser ut att fungera bra med Kelvo Link.</translation>
    </message>
    <message>
        <source>Your network may have some quality issues but looks like it will work streaming casual games.</source>
        <translation>Ditt nätverk kan ha vissa kvalitetsproblem men ser ut att räcka för streaming av enklare spel.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please use a wired network for the best experience.</source>
        <translation>Ditt nätverk kanske inte fungerar bra med Kelvo Link. Använd ett trådbundet nätverk för bästa upplevelse.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please make sure you&apos;re using a 5 GHz network and are close to the wireless router.</source>
        <translation>Ditt nätverk kanske inte fungerar bra med Kelvo Link. Se till att du använder ett 5 GHz-nätverk och är nära den trådlösa routern.</translation>
    </message>
    <message>
        <source>(%1% frame loss, %2ms network variance)</source>
        <translation>(%1 % bildförlust, %2 ms nätverksvariation)</translation>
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
        <translation>Auktorisering nekad</translation>
    </message>
    <message>
        <source>Kelvo client is not logged in</source>
        <translation>Kelvo-klienten är inte inloggad</translation>
    </message>
    <message>
        <source>Kelvo client is offline</source>
        <translation>Kelvo-klienten är offline</translation>
    </message>
    <message>
        <source>Kelvo client is currently authorizing another device</source>
        <translation>Kelvo-klienten auktoriserar en annan enhet just nu</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Tidsgränsen för auktoriseringen överskreds</translation>
    </message>
    <message>
        <source>Streaming canceled on the remote computer</source>
        <translation>Streamingen avbröts på fjärrdatorn</translation>
    </message>
    <message>
        <source>Streaming is disabled in the settings on the remote computer</source>
        <translation>Streaming är avstängt i fjärrdatorns inställningar</translation>
    </message>
    <message>
        <source>Streaming requires additional driver installation.

Please follow the Kelvo prompts on the remote computer.</source>
        <translation>Streaming kräver att ytterligare drivrutiner installeras.

Följ anvisningarna från Kelvo på fjärrdatorn.</translation>
    </message>
    <message>
        <source>The screen is locked on the remote computer</source>
        <translation>Fjärrdatorns skärm är låst</translation>
    </message>
    <message>
        <source>Kelvo client is currently broadcasting a video stream</source>
        <translation>Kelvo-klienten sänder en videoström just nu</translation>
    </message>
    <message>
        <source>Kelvo client is currently in VR mode</source>
        <translation>Kelvo-klienten är i VR-läge just nu</translation>
    </message>
    <message>
        <source>Kelvo Link Anywhere is not currently available</source>
        <translation>Kelvo Link Anywhere är inte tillgängligt just nu</translation>
    </message>
    <message>
        <source>Couldn&apos;t start streaming on the remote computer</source>
        <translation>Det gick inte att starta streaming på fjärrdatorn</translation>
    </message>
    <message>
        <source>Quick launch isn&apos;t possible.

Start streaming normally and then launch the game from Kelvo.</source>
        <translation>Snabbstart är inte möjlig.

Starta streamingen som vanligt och starta sedan spelet från Kelvo.</translation>
    </message>
    <message>
        <source>Please make sure it is turned on and Kelvo is running.</source>
        <translation>Se till att datorn är påslagen och att Kelvo körs.</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Okänt fel</translation>
    </message>
    <message>
        <source>Bummer...</source>
        <translation>Tråkigt …</translation>
    </message>
    <message>
        <source>Oh snap!</source>
        <translation>Hoppsan!</translation>
    </message>
    <message>
        <source>Darn...</source>
        <translation>Attans …</translation>
    </message>
    <message>
        <source>Okay...</source>
        <translation>Nåja …</translation>
    </message>
    <message>
        <source>Hmm...</source>
        <translation>Hmm …</translation>
    </message>
    <message>
        <source>Not bad...</source>
        <translation>Inte illa …</translation>
    </message>
    <message>
        <source>Fantastic!</source>
        <translation>Fantastiskt!</translation>
    </message>
    <message>
        <source>Awesome!</source>
        <translation>Grymt!</translation>
    </message>
    <message>
        <source>Great!</source>
        <translation>Toppen!</translation>
    </message>
    <message>
        <source>The session key file could not be written to %1.</source>
        <translation>Filen med sessionsnyckeln kunde inte skrivas till %1.</translation>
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
        <translation>Cirkel</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Square</source>
        <translation>Fyrkant</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Triangle</source>
        <translation>Triangel</translation>
    </message>
    <message>
        <source>Back or Menu Button</source>
        <translation>Bakåt- eller menyknapp</translation>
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
        <translation>Vänster styrspaksknapp</translation>
    </message>
    <message>
        <source>Right Thumbstick Button</source>
        <translation>Höger styrspaksknapp</translation>
    </message>
    <message>
        <source>Left Shoulder Button</source>
        <translation>Vänster axelknapp</translation>
    </message>
    <message>
        <source>Right Shoulder Button</source>
        <translation>Höger axelknapp</translation>
    </message>
    <message>
        <source>D-Pad (Up)</source>
        <translation>Styrkors (upp)</translation>
    </message>
    <message>
        <source>D-Pad (Down)</source>
        <translation>Styrkors (ned)</translation>
    </message>
    <message>
        <source>D-Pad (Left)</source>
        <translation>Styrkors (vänster)</translation>
    </message>
    <message>
        <source>D-Pad (Right)</source>
        <translation>Styrkors (höger)</translation>
    </message>
    <message>
        <source>Extra Button</source>
        <translation>Extraknapp</translation>
    </message>
    <message>
        <source>Primary Right Paddle</source>
        <translation>Första högra paddel</translation>
    </message>
    <message>
        <source>Primary Left Paddle</source>
        <translation>Första vänstra paddel</translation>
    </message>
    <message>
        <source>Secondary Right Paddle</source>
        <translation>Andra högra paddel</translation>
    </message>
    <message>
        <source>Secondary Left Paddle</source>
        <translation>Andra vänstra paddel</translation>
    </message>
    <message>
        <source>Left Thumbstick (Left)</source>
        <translation>Vänster styrspak (vänster)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Right)</source>
        <translation>Vänster styrspak (höger)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Up)</source>
        <translation>Vänster styrspak (upp)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Down)</source>
        <translation>Vänster styrspak (ned)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Left)</source>
        <translation>Höger styrspak (vänster)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Right)</source>
        <translation>Höger styrspak (höger)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Up)</source>
        <translation>Höger styrspak (upp)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Down)</source>
        <translation>Höger styrspak (ned)</translation>
    </message>
    <message>
        <source>Left Trigger</source>
        <translation>Vänster avtryckare</translation>
    </message>
    <message>
        <source>Right Trigger</source>
        <translation>Höger avtryckare</translation>
    </message>
    <message>
        <source>Controller Settings</source>
        <translation>Handkontrollsinställningar</translation>
    </message>
    <message>
        <source>Select a controller</source>
        <translation>Välj en handkontroll</translation>
    </message>
    <message>
        <source>No controllers connected</source>
        <translation>Inga handkontroller anslutna</translation>
    </message>
    <message>
        <source>Pair Controller</source>
        <translation>Parkoppla handkontroll</translation>
    </message>
    <message>
        <source>Test Controller</source>
        <translation>Testa handkontroll</translation>
    </message>
    <message>
        <source>Setup Controller</source>
        <translation>Konfigurera handkontroll</translation>
    </message>
    <message>
        <source>Pair a Kelvo Controller</source>
        <translation>Parkoppla en Kelvo Controller</translation>
    </message>
    <message>
        <source>Pair other controllers</source>
        <translation>Parkoppla andra handkontroller</translation>
    </message>
    <message>
        <source>Pair Kelvo Controller</source>
        <translation>Parkoppla Kelvo Controller</translation>
    </message>
    <message>
        <source>To pair via Bluetooth, turn off your Kelvo Controller by pressing and holding the Kelvo button.</source>
        <translation>Parkoppla via Bluetooth genom att först stänga av din Kelvo Controller: håll Kelvo-knappen intryckt.</translation>
    </message>
    <message>
        <source>Then turn it on while holding the Kelvo + B + R1 buttons for about 4 seconds until the controller chimes. The LED will rapidly blink with double blue pulses to indicate it is ready to pair.</source>
        <translation>Slå sedan på den medan du håller in knapparna Kelvo + B + R1 i ungefär 4 sekunder tills handkontrollen ger ifrån sig ett ljud. Lampan blinkar då snabbt med dubbla blå pulser för att visa att den är redo att parkopplas.</translation>
    </message>
    <message>
        <source>Go to your device&apos;s Bluetooth settings and find the Kelvo Controller. It will identify itself as &apos;Kelvo Ctrl (BT) FXA...&apos;</source>
        <translation>Öppna enhetens Bluetooth-inställningar och leta upp Kelvo Controller. Den visas som &apos;Kelvo Ctrl (BT) FXA...&apos;</translation>
    </message>
    <message>
        <source>Pair Game Controller</source>
        <translation>Parkoppla spelkontroll</translation>
    </message>
    <message>
        <source>Please refer to your controller&apos;s instructions to learn how to pair it with your device.</source>
        <translation>Läs i handkontrollens instruktioner hur du parkopplar den med din enhet.</translation>
    </message>
    <message>
        <source>This may include putting your controller into pairing mode, going to your device&apos;s Bluetooth settings, and connecting to the controller.</source>
        <translation>Oftast ska handkontrollen sättas i parkopplingsläge, sedan öppnar du enhetens Bluetooth-inställningar och ansluter till handkontrollen.</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Tips:</translation>
    </message>
    <message>
        <source>The Kelvo Link app works with Kelvo Controllers as well as any other Bluetooth gamepad that is compatible with your device.</source>
        <translation>Appen Kelvo Link fungerar med Kelvo Controller och med alla andra Bluetooth-handkontroller som är kompatibla med din enhet.</translation>
    </message>
    <message>
        <source>Controllers reset</source>
        <translation>Handkontrollerna återställda</translation>
    </message>
    <message>
        <source>Controller mappings have been reset to default.</source>
        <translation>Handkontrollernas knapptilldelningar har återställts till standard.</translation>
    </message>
    <message>
        <source>Test mapping for %1</source>
        <translation>Testa knapptilldelning för %1</translation>
    </message>
    <message>
        <source>Setup mapping for %1</source>
        <translation>Konfigurera knapptilldelning för %1</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Hoppa över</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Tillbaka</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Börja om</translation>
    </message>
    <message>
        <source>Currently binding: %1</source>
        <translation>Tilldelar nu: %1</translation>
    </message>
    <message>
        <source>Press %1 twice to end the test</source>
        <translation>Tryck på %1 två gånger för att avsluta testet</translation>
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
        <translation>Streama spel från din dator med Kelvo.</translation>
    </message>
    <message>
        <source>Start Playing</source>
        <translation>Börja spela</translation>
    </message>
    <message>
        <source>Warning: Unsupported Device</source>
        <translation>Varning: Enheten stöds inte</translation>
    </message>
    <message>
        <source>This device (%1) doesn&apos;t have the network performance to stream Kelvo games.</source>
        <translation>Den här enheten (%1) har inte nätverksprestanda nog för att streama Kelvo-spel.</translation>
    </message>
    <message>
        <source>Warning: Unknown Device</source>
        <translation>Varning: Okänd enhet</translation>
    </message>
    <message>
        <source>Kelvo Link performance hasn&apos;t been verified on this device (%1), so it may not perform well.</source>
        <translation>Kelvo Links prestanda har inte verifierats på den här enheten (%1), så det kanske inte fungerar bra.</translation>
    </message>
    <message>
        <source>Checking...</source>
        <translation>Kontrollerar …</translation>
    </message>
    <message>
        <source>No Controller Detected</source>
        <translation>Ingen handkontroll hittades</translation>
    </message>
    <message>
        <source>Network Test Ready</source>
        <translation>Nätverkstest tillgängligt</translation>
    </message>
    <message>
        <source>Unsupported</source>
        <translation>Stöds inte</translation>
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
        <translation>VR-läge</translation>
    </message>
    <message>
        <source>Farcast active</source>
        <translation>Farcast aktivt</translation>
    </message>
    <message>
        <source>Game in progress</source>
        <translation>Spel pågår</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>Inte tillgänglig</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>Kelvo Unavailable</source>
        <translation>Kelvo inte tillgängligt</translation>
    </message>
    <message>
        <source>Slow Connection</source>
        <translation>Långsam anslutning</translation>
    </message>
    <message>
        <source>Fair Connection</source>
        <translation>Godtagbar anslutning</translation>
    </message>
    <message>
        <source>Good Connection</source>
        <translation>Bra anslutning</translation>
    </message>
    <message>
        <source>No computer selected</source>
        <translation>Ingen dator vald</translation>
    </message>
    <message>
        <source>Network test not run</source>
        <translation>Nätverkstest inte kört</translation>
    </message>
    <message>
        <source>This device&apos;s id could not be read, so it has a new one. Every computer it was paired with must be paired again.</source>
        <translation>Enhetens id kunde inte läsas, så den har fått ett nytt. Alla datorer som den var parkopplad med måste parkopplas igen.</translation>
    </message>
    <message>
        <source>The old file is kept as %1.</source>
        <translation>Den gamla filen sparas som %1.</translation>
    </message>
    <message>
        <source>Pairing Needed Again</source>
        <translation>Ny parkoppling krävs</translation>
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
        <translation>Kom igång</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Tillbaka</translation>
    </message>
</context>
<context>
    <name>CPanelSettings</name>
    <message>
        <source>Computer</source>
        <translation>Dator</translation>
    </message>
    <message>
        <source>Controller</source>
        <translation>Handkontroll</translation>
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
        <translation>Inställningar</translation>
    </message>
</context>
<context>
    <name>CPanelStreaming</name>
    <message>
        <source>Streaming Settings</source>
        <translation>Streaminginställningar</translation>
    </message>
    <message>
        <source>Customize</source>
        <translation>Anpassa</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Nätverkstest</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Ångra</translation>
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
        <translation>”Snabb” prioriterar låg latens och hög bildfrekvens framför bildkvalitet och passar snabba spel.

”Snygg” prioriterar bildkvalitet framför respons och passar enklare spel.

”Balanserad” försöker behålla god bildkvalitet med hög bildfrekvens och låg latens.

Du kan ändra de här inställningarna under streamingen i Kelvos Farcast-inställningar eller i Kelvos spelöverlägg.</translation>
    </message>
    <message>
        <source>Microphone unavailable</source>
        <translation>Mikrofonen är inte tillgänglig</translation>
    </message>
    <message>
        <source>The microphone isn&apos;t available, disabling microphone streaming.</source>
        <translation>Mikrofonen är inte tillgänglig, så mikrofonstreaming stängs av.</translation>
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
        <translation>Snabb</translation>
    </message>
    <message>
        <source>Balanced</source>
        <translation>Balanserad</translation>
    </message>
    <message>
        <source>Beautiful</source>
        <translation>Snygg</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Ljud</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Stereo</translation>
    </message>
    <message>
        <source>Quadraphonic (2 front, 2 rear)</source>
        <translation>Kvadrofoni (2 fram, 2 bak)</translation>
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
        <translation>Styrning</translation>
    </message>
    <message>
        <source>Window Mode</source>
        <translation>Fönsterläge</translation>
    </message>
    <message>
        <source>Fullscreen</source>
        <translation>Helskärm</translation>
    </message>
    <message>
        <source>Windowed</source>
        <translation>Fönster</translation>
    </message>
    <message>
        <source>Game Shortcuts</source>
        <translation>Genvägar till spel</translation>
    </message>
    <message>
        <source>Launch Mode</source>
        <translation>Startläge</translation>
    </message>
    <message>
        <source>Lounge View</source>
        <translation>Vardagsrumsvy</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>Skrivbord</translation>
    </message>
    <message>
        <source>Bandwidth Limit</source>
        <translation>Bandbreddsgräns</translation>
    </message>
    <message>
        <source>Automatic (recommended)</source>
        <translation>Automatisk (rekommenderas)</translation>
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
        <translation>Obegränsad</translation>
    </message>
    <message>
        <source>Framerate Limit</source>
        <translation>Bildfrekvensgräns</translation>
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
        <translation>Upplösningsgräns</translation>
    </message>
    <message>
        <source>Performance Overlay</source>
        <translation>Prestandaöverlägg</translation>
    </message>
    <message>
        <source>Show Icons</source>
        <translation>Visa ikoner</translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation>Visa detaljer</translation>
    </message>
    <message>
        <source>Controller Overlay</source>
        <translation>Handkontrollsöverlägg</translation>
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
        <translation>Bakåtknapp</translation>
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
        <translation>Maskinvaruavkodning</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>Inte tillgängligt</translation>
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
        <translation>Nätverk med låg latens</translation>
    </message>
    <message>
        <source>Audio Buffer Size</source>
        <translation>Storlek på ljudbuffert</translation>
    </message>
    <message>
        <source>Unspecified</source>
        <translation>Ej angiven</translation>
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
        <translation>Okomprimerat ljud</translation>
    </message>
    <message>
        <source>Automatic (enabled)</source>
        <translation>Automatisk (på)</translation>
    </message>
    <message>
        <source>My Devices</source>
        <translation>Mina enheter</translation>
    </message>
    <message>
        <source>All Devices</source>
        <translation>Alla enheter</translation>
    </message>
    <message>
        <source>Allow Direct Connection</source>
        <translation>Tillåt direktanslutning</translation>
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
        <translation>Byt till betaversionen</translation>
    </message>
    <message>
        <source>Switch to public build</source>
        <translation>Byt till den offentliga versionen</translation>
    </message>
    <message>
        <source>Send feedback to %1</source>
        <translation>Skicka feedback till %1</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Support</translation>
    </message>
    <message>
        <source>Improving Wireless</source>
        <translation>Förbättra trådlöst</translation>
    </message>
    <message>
        <source>Troubleshooting</source>
        <translation>Felsökning</translation>
    </message>
    <message>
        <source>Community</source>
        <translation>Community</translation>
    </message>
    <message>
        <source>Troubleshoot your device and connect with Kelvo Link users:
%1
</source>
        <translation>Felsök din enhet och kom i kontakt med andra som använder Kelvo Link:
%1
</translation>
    </message>
    <message>
        <source>Or, simply scan this QR code below with your mobile device:</source>
        <translation>Eller skanna helt enkelt QR-koden nedan med din mobila enhet:</translation>
    </message>
    <message>
        <source>Kelvo Link version %1</source>
        <translation>Kelvo Link version %1</translation>
    </message>
    <message>
        <source>No support site set</source>
        <translation>Ingen supportwebbplats angiven</translation>
    </message>
    <message>
        <source>This link has no address yet. Name the support site as %1 in %2.</source>
        <translation>Den här länken har ingen adress än. Ange supportwebbplatsen som %1 i %2.</translation>
    </message>
</context>
<context>
    <name>CPanelVirtualHere</name>
    <message>
        <source>VirtualHere Settings</source>
        <translation>VirtualHere-inställningar</translation>
    </message>
    <message>
        <source>USB devices such as racing wheels and joysticks can be shared directly with the remote computer using the third party product VirtualHere, available for purchase in the Kelvo Store.</source>
        <translation>USB-enheter som rattar och joystickar kan delas direkt med fjärrdatorn med tredjepartsprodukten VirtualHere, som kan köpas i Kelvo Store.</translation>
    </message>
    <message>
        <source>There are no USB devices plugged in.</source>
        <translation>Inga USB-enheter är anslutna.</translation>
    </message>
    <message>
        <source>Ignored</source>
        <translation>Ignoreras</translation>
    </message>
    <message>
        <source>Shared</source>
        <translation>Delas</translation>
    </message>
</context>
<context>
    <name>CPanelWelcome</name>
    <message>
        <source>Welcome to Kelvo Link</source>
        <translation>Välkommen till Kelvo Link</translation>
    </message>
    <message>
        <source>Stream games from your computer with Kelvo.</source>
        <translation>Streama spel från din dator med Kelvo.</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>Kom igång</translation>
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
        <translation>Förbättrad 1080p</translation>
    </message>
    <message>
        <source>Enhanced 4K</source>
        <translation>Förbättrad 4K</translation>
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
        <translation>Pekkontroll</translation>
    </message>
</context>
</TS>
