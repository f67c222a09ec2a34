<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en_US">
<context>
    <name>CHostEntry</name>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>CPINEntry</name>
    <message>
        <source>Done</source>
        <translation>Fertig</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
</context>
<context>
    <name>CPanelComputers</name>
    <message>
        <source>Scanning for Computers</source>
        <translation>Suche nach Computern</translation>
    </message>
    <message>
        <source>Scanning for computers running Kelvo...</source>
        <translation>Suche nach Computern, auf denen Kelvo läuft …</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Überspringen</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Netzwerktest</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>Erneut suchen</translation>
    </message>
    <message>
        <source>Other Computer</source>
        <translation>Anderer Computer</translation>
    </message>
    <message>
        <source>Connect to Computer</source>
        <translation>Mit Computer verbinden</translation>
    </message>
    <message>
        <source>Computer Settings</source>
        <translation>Computer-Einstellungen</translation>
    </message>
    <message>
        <source>Select a computer</source>
        <translation>Wähle einen Computer aus</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.

Visit %1 for help.</source>
        <translation>Es wurden keine Computer gefunden, auf denen Kelvo läuft. Verwende die Schaltfläche „Anderer Computer“, um deinen Computer zu koppeln.

Hilfe findest du unter %1.</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Kopplung</translation>
    </message>
    <message>
        <source>Connecting to Kelvo...</source>
        <translation>Verbindung zu Kelvo wird hergestellt …</translation>
    </message>
    <message>
        <source>Waiting for PIN...</source>
        <translation>Warten auf PIN …</translation>
    </message>
    <message>
        <source>1. Go to Kelvo and click Kelvo &gt; Settings &gt; Farcast
2. Click on Pair Kelvo Link
3. Enter this PIN to continue</source>
        <translation>1. Öffne Kelvo und klicke auf Kelvo &gt; Einstellungen &gt; Farcast
2. Klicke auf „Kelvo Link koppeln“
3. Gib diese PIN ein, um fortzufahren</translation>
    </message>
    <message>
        <source>Can&apos;t pair with Kelvo</source>
        <translation>Kopplung mit Kelvo nicht möglich</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Tipp:</translation>
    </message>
    <message>
        <source>To use the Kelvo Link app, this device needs to be paired with a computer running Kelvo.</source>
        <translation>Um die App Kelvo Link zu verwenden, muss dieses Gerät mit einem Computer gekoppelt sein, auf dem Kelvo läuft.</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Autorisierung verweigert</translation>
    </message>
    <message>
        <source>Remote Kelvo client is not logged in</source>
        <translation>Der entfernte Kelvo-Client ist nicht angemeldet</translation>
    </message>
    <message>
        <source>Remote Kelvo client is offline</source>
        <translation>Der entfernte Kelvo-Client ist offline</translation>
    </message>
    <message>
        <source>Remote Kelvo client is currently authorizing another device</source>
        <translation>Der entfernte Kelvo-Client autorisiert gerade ein anderes Gerät</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Zeitüberschreitung bei der Autorisierung</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to Kelvo servers</source>
        <translation>Keine Verbindung zu den Kelvo-Servern möglich</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.</source>
        <translation>Es wurden keine Computer gefunden, auf denen Kelvo läuft. Verwende die Schaltfläche „Anderer Computer“, um deinen Computer zu koppeln.</translation>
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
        <translation>Gib eine numerische PIN ein, um dich mit dem entfernten Computer zu verbinden</translation>
    </message>
    <message>
        <source>To update security code: Kelvo &gt; Settings &gt; Farcast &gt; Set PIN</source>
        <translation>Sicherheitscode ändern: Kelvo &gt; Einstellungen &gt; Farcast &gt; PIN festlegen</translation>
    </message>
    <message>
        <source>Can&apos;t connect to %1</source>
        <translation>Verbindung zu %1 nicht möglich</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Verbinden …</translation>
    </message>
    <message>
        <source>Connecting to %1</source>
        <translation>Verbindung zu %1 wird hergestellt</translation>
    </message>
    <message>
        <source>Updating game...</source>
        <translation>Spiel wird aktualisiert …</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Kopplung</translation>
    </message>
    <message>
        <source>Enter the following code into Kelvo running on %1.</source>
        <translation>Gib den folgenden Code in Kelvo auf %1 ein.</translation>
    </message>
    <message>
        <source>Testing Network</source>
        <translation>Netzwerk wird getestet</translation>
    </message>
    <message>
        <source>Testing connection to %1 at %2 Mb/s</source>
        <translation>Verbindung zu %1 wird mit %2 Mbit/s getestet</translation>
    </message>
    <message>
        <source>Network Test Failed</source>
        <translation>Netzwerktest fehlgeschlagen</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to %1 on port %2</source>
        <translation>Keine Verbindung zu %1 über Port %2 möglich</translation>
    </message>
    <message>
        <source>Network Test Complete</source>
        <translation>Netzwerktest abgeschlossen</translation>
    </message>
    <message>
        <source>Your network may have trouble streaming. Would you like to optimize your streaming settings for low bandwidth?

You can customize your settings anytime.</source>
        <translation>Dein Netzwerk könnte Probleme beim Streaming haben. Möchtest du deine Streaming-Einstellungen für eine geringe Bandbreite optimieren?

Du kannst deine Einstellungen jederzeit anpassen.</translation>
    </message>
    <message>
        <source>Your network is great for streaming. Would you like to optimize your streaming settings for high quality?

You can customize your settings anytime.</source>
        <translation>Dein Netzwerk eignet sich hervorragend für Streaming. Möchtest du deine Streaming-Einstellungen für hohe Qualität optimieren?

Du kannst deine Einstellungen jederzeit anpassen.</translation>
    </message>
    <message>
        <source>Streaming bandwidth test successful up to %1 Mb/s</source>
        <translation>Bandbreitentest für Streaming bis %1 Mbit/s erfolgreich</translation>
    </message>
    <message>
        <source>Your network looks like it will work well with Kelvo Link.</source>
        <translation>Dein Netzwerk sollte gut mit Kelvo Link funktionieren.</translation>
    </message>
    <message>
        <source>Your network may have some quality issues but looks like it will work streaming casual games.</source>
        <translation>Dein Netzwerk hat möglicherweise einige Qualitätsprobleme, sollte aber für das Streaming von Gelegenheitsspielen ausreichen.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please use a wired network for the best experience.</source>
        <translation>Dein Netzwerk funktioniert möglicherweise nicht gut mit Kelvo Link. Verwende für das beste Erlebnis ein kabelgebundenes Netzwerk.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please make sure you&apos;re using a 5 GHz network and are close to the wireless router.</source>
        <translation>Dein Netzwerk funktioniert möglicherweise nicht gut mit Kelvo Link. Stelle sicher, dass du ein 5-GHz-Netzwerk verwendest und dich in der Nähe des WLAN-Routers befindest.</translation>
    </message>
    <message>
        <source>(%1% frame loss, %2ms network variance)</source>
        <translation>(%1 % Frameverlust, %2 ms Netzwerkschwankung)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Abbrechen</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Autorisierung verweigert</translation>
    </message>
    <message>
        <source>Kelvo client is not logged in</source>
        <translation>Der Kelvo-Client ist nicht angemeldet</translation>
    </message>
    <message>
        <source>Kelvo client is offline</source>
        <translation>Der Kelvo-Client ist offline</translation>
    </message>
    <message>
        <source>Kelvo client is currently authorizing another device</source>
        <translation>Der Kelvo-Client autorisiert gerade ein anderes Gerät</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Zeitüberschreitung bei der Autorisierung</translation>
    </message>
    <message>
        <source>Streaming canceled on the remote computer</source>
        <translation>Streaming wurde auf dem entfernten Computer abgebrochen</translation>
    </message>
    <message>
        <source>Streaming is disabled in the settings on the remote computer</source>
        <translation>Streaming ist in den Einstellungen des entfernten Computers deaktiviert</translation>
    </message>
    <message>
        <source>Streaming requires additional driver installation.

Please follow the Kelvo prompts on the remote computer.</source>
        <translation>Für das Streaming müssen zusätzliche Treiber installiert werden.

Bitte folge den Anweisungen von Kelvo auf dem entfernten Computer.</translation>
    </message>
    <message>
        <source>The screen is locked on the remote computer</source>
        <translation>Der Bildschirm des entfernten Computers ist gesperrt</translation>
    </message>
    <message>
        <source>Kelvo client is currently broadcasting a video stream</source>
        <translation>Der Kelvo-Client überträgt gerade einen Videostream</translation>
    </message>
    <message>
        <source>Kelvo client is currently in VR mode</source>
        <translation>Der Kelvo-Client befindet sich gerade im VR-Modus</translation>
    </message>
    <message>
        <source>Kelvo Link Anywhere is not currently available</source>
        <translation>Kelvo Link Anywhere ist derzeit nicht verfügbar</translation>
    </message>
    <message>
        <source>Couldn&apos;t start streaming on the remote computer</source>
        <translation>Streaming konnte auf dem entfernten Computer nicht gestartet werden</translation>
    </message>
    <message>
        <source>Quick launch isn&apos;t possible.

Start streaming normally and then launch the game from Kelvo.</source>
        <translation>Ein Schnellstart ist nicht möglich.

Starte das Streaming normal und starte das Spiel dann aus Kelvo.</translation>
    </message>
    <message>
        <source>Please make sure it is turned on and Kelvo is running.</source>
        <translation>Bitte stelle sicher, dass er eingeschaltet ist und Kelvo läuft.</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Unbekannter Fehler</translation>
    </message>
    <message>
        <source>Bummer...</source>
        <translation>Schade …</translation>
    </message>
    <message>
        <source>Oh snap!</source>
        <translation>Mist!</translation>
    </message>
    <message>
        <source>Darn...</source>
        <translation>Verflixt …</translation>
    </message>
    <message>
        <source>Okay...</source>
        <translation>Na ja …</translation>
    </message>
    <message>
        <source>Hmm...</source>
        <translation>Hmm …</translation>
    </message>
    <message>
        <source>Not bad...</source>
        <translation>Nicht schlecht …</translation>
    </message>
    <message>
        <source>Fantastic!</source>
        <translation>Fantastisch!</translation>
    </message>
    <message>
        <source>Awesome!</source>
        <translation>Klasse!</translation>
    </message>
    <message>
        <source>Great!</source>
        <translation>Super!</translation>
    </message>
    <message>
        <source>The session key file could not be written to %1.</source>
        <translation>Die Datei mit dem Sitzungsschlüssel konnte nicht in %1 geschrieben werden.</translation>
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
        <translation>Kreuz</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>Kreis</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Square</source>
        <translation>Quadrat</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Triangle</source>
        <translation>Dreieck</translation>
    </message>
    <message>
        <source>Back or Menu Button</source>
        <translation>Zurück- oder Menütaste</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Guide-Taste</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Start-Taste</translation>
    </message>
    <message>
        <source>Left Thumbstick Button</source>
        <translation>Linke Sticktaste</translation>
    </message>
    <message>
        <source>Right Thumbstick Button</source>
        <translation>Rechte Sticktaste</translation>
    </message>
    <message>
        <source>Left Shoulder Button</source>
        <translation>Linke Schultertaste</translation>
    </message>
    <message>
        <source>Right Shoulder Button</source>
        <translation>Rechte Schultertaste</translation>
    </message>
    <message>
        <source>D-Pad (Up)</source>
        <translation>Steuerkreuz (oben)</translation>
    </message>
    <message>
        <source>D-Pad (Down)</source>
        <translation>Steuerkreuz (unten)</translation>
    </message>
    <message>
        <source>D-Pad (Left)</source>
        <translation>Steuerkreuz (links)</translation>
    </message>
    <message>
        <source>D-Pad (Right)</source>
        <translation>Steuerkreuz (rechts)</translation>
    </message>
    <message>
        <source>Extra Button</source>
        <translation>Zusatztaste</translation>
    </message>
    <message>
        <source>Primary Right Paddle</source>
        <translation>Erstes rechtes Paddle</translation>
    </message>
    <message>
        <source>Primary Left Paddle</source>
        <translation>Erstes linkes Paddle</translation>
    </message>
    <message>
        <source>Secondary Right Paddle</source>
        <translation>Zweites rechtes Paddle</translation>
    </message>
    <message>
        <source>Secondary Left Paddle</source>
        <translation>Zweites linkes Paddle</translation>
    </message>
    <message>
        <source>Left Thumbstick (Left)</source>
        <translation>Linker Stick (links)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Right)</source>
        <translation>Linker Stick (rechts)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Up)</source>
        <translation>Linker Stick (oben)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Down)</source>
        <translation>Linker Stick (unten)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Left)</source>
        <translation>Rechter Stick (links)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Right)</source>
        <translation>Rechter Stick (rechts)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Up)</source>
        <translation>Rechter Stick (oben)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Down)</source>
        <translation>Rechter Stick (unten)</translation>
    </message>
    <message>
        <source>Left Trigger</source>
        <translation>Linker Trigger</translation>
    </message>
    <message>
        <source>Right Trigger</source>
        <translation>Rechter Trigger</translation>
    </message>
    <message>
        <source>Controller Settings</source>
        <translation>Controller-Einstellungen</translation>
    </message>
    <message>
        <source>Select a controller</source>
        <translation>Wähle einen Controller aus</translation>
    </message>
    <message>
        <source>No controllers connected</source>
        <translation>Keine Controller verbunden</translation>
    </message>
    <message>
        <source>Pair Controller</source>
        <translation>Controller koppeln</translation>
    </message>
    <message>
        <source>Test Controller</source>
        <translation>Controller testen</translation>
    </message>
    <message>
        <source>Setup Controller</source>
        <translation>Controller einrichten</translation>
    </message>
    <message>
        <source>Pair a Kelvo Controller</source>
        <translation>Einen Kelvo Controller koppeln</translation>
    </message>
    <message>
        <source>Pair other controllers</source>
        <translation>Andere Controller koppeln</translation>
    </message>
    <message>
        <source>Pair Kelvo Controller</source>
        <translation>Kelvo Controller koppeln</translation>
    </message>
    <message>
        <source>To pair via Bluetooth, turn off your Kelvo Controller by pressing and holding the Kelvo button.</source>
        <translation>Um per Bluetooth zu koppeln, schalte deinen Kelvo Controller aus, indem du die Kelvo-Taste gedrückt hältst.</translation>
    </message>
    <message>
        <source>Then turn it on while holding the Kelvo + B + R1 buttons for about 4 seconds until the controller chimes. The LED will rapidly blink with double blue pulses to indicate it is ready to pair.</source>
        <translation>Schalte ihn dann wieder ein, indem du die Tasten Kelvo + B + R1 etwa 4 Sekunden lang gedrückt hältst, bis der Controller einen Ton abgibt. Die LED blinkt dann schnell in doppelten blauen Impulsen und zeigt so an, dass er zum Koppeln bereit ist.</translation>
    </message>
    <message>
        <source>Go to your device&apos;s Bluetooth settings and find the Kelvo Controller. It will identify itself as &apos;Kelvo Ctrl (BT) FXA...&apos;</source>
        <translation>Öffne die Bluetooth-Einstellungen deines Geräts und suche den Kelvo Controller. Er meldet sich als &apos;Kelvo Ctrl (BT) FXA...&apos;</translation>
    </message>
    <message>
        <source>Pair Game Controller</source>
        <translation>Gamecontroller koppeln</translation>
    </message>
    <message>
        <source>Please refer to your controller&apos;s instructions to learn how to pair it with your device.</source>
        <translation>In der Anleitung deines Controllers erfährst du, wie du ihn mit deinem Gerät koppelst.</translation>
    </message>
    <message>
        <source>This may include putting your controller into pairing mode, going to your device&apos;s Bluetooth settings, and connecting to the controller.</source>
        <translation>Dazu gehört meist, den Controller in den Kopplungsmodus zu versetzen, die Bluetooth-Einstellungen deines Geräts zu öffnen und die Verbindung zum Controller herzustellen.</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Tipp:</translation>
    </message>
    <message>
        <source>The Kelvo Link app works with Kelvo Controllers as well as any other Bluetooth gamepad that is compatible with your device.</source>
        <translation>Die App Kelvo Link funktioniert mit Kelvo Controllern sowie mit jedem anderen Bluetooth-Gamepad, das mit deinem Gerät kompatibel ist.</translation>
    </message>
    <message>
        <source>Controllers reset</source>
        <translation>Controller zurückgesetzt</translation>
    </message>
    <message>
        <source>Controller mappings have been reset to default.</source>
        <translation>Die Controller-Belegungen wurden auf die Standardwerte zurückgesetzt.</translation>
    </message>
    <message>
        <source>Test mapping for %1</source>
        <translation>Belegung von %1 testen</translation>
    </message>
    <message>
        <source>Setup mapping for %1</source>
        <translation>Belegung für %1 einrichten</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Überspringen</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Neu beginnen</translation>
    </message>
    <message>
        <source>Currently binding: %1</source>
        <translation>Aktuelle Zuweisung: %1</translation>
    </message>
    <message>
        <source>Press %1 twice to end the test</source>
        <translation>Drücke zweimal %1, um den Test zu beenden</translation>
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
        <translation>Abbrechen</translation>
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
        <translation>Streame mit Kelvo Spiele von deinem Computer.</translation>
    </message>
    <message>
        <source>Start Playing</source>
        <translation>Jetzt spielen</translation>
    </message>
    <message>
        <source>Warning: Unsupported Device</source>
        <translation>Warnung: Nicht unterstütztes Gerät</translation>
    </message>
    <message>
        <source>This device (%1) doesn&apos;t have the network performance to stream Kelvo games.</source>
        <translation>Dieses Gerät (%1) hat nicht die nötige Netzwerkleistung, um Kelvo-Spiele zu streamen.</translation>
    </message>
    <message>
        <source>Warning: Unknown Device</source>
        <translation>Warnung: Unbekanntes Gerät</translation>
    </message>
    <message>
        <source>Kelvo Link performance hasn&apos;t been verified on this device (%1), so it may not perform well.</source>
        <translation>Die Leistung von Kelvo Link wurde auf diesem Gerät (%1) nicht überprüft, daher läuft es möglicherweise nicht gut.</translation>
    </message>
    <message>
        <source>Checking...</source>
        <translation>Wird geprüft …</translation>
    </message>
    <message>
        <source>No Controller Detected</source>
        <translation>Kein Controller erkannt</translation>
    </message>
    <message>
        <source>Network Test Ready</source>
        <translation>Netzwerktest bereit</translation>
    </message>
    <message>
        <source>Unsupported</source>
        <translation>Nicht unterstützt</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Deaktiviert</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>Gesperrt</translation>
    </message>
    <message>
        <source>VR Mode</source>
        <translation>VR-Modus</translation>
    </message>
    <message>
        <source>Farcast active</source>
        <translation>Farcast aktiv</translation>
    </message>
    <message>
        <source>Game in progress</source>
        <translation>Spiel läuft</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>Nicht verfügbar</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>Kelvo Unavailable</source>
        <translation>Kelvo nicht verfügbar</translation>
    </message>
    <message>
        <source>Slow Connection</source>
        <translation>Langsame Verbindung</translation>
    </message>
    <message>
        <source>Fair Connection</source>
        <translation>Mittelmäßige Verbindung</translation>
    </message>
    <message>
        <source>Good Connection</source>
        <translation>Gute Verbindung</translation>
    </message>
    <message>
        <source>No computer selected</source>
        <translation>Kein Computer ausgewählt</translation>
    </message>
    <message>
        <source>Network test not run</source>
        <translation>Netzwerktest nicht durchgeführt</translation>
    </message>
    <message>
        <source>This device&apos;s id could not be read, so it has a new one. Every computer it was paired with must be paired again.</source>
        <translation>Die ID dieses Geräts konnte nicht gelesen werden, daher hat es eine neue. Jeder Computer, mit dem es gekoppelt war, muss erneut gekoppelt werden.</translation>
    </message>
    <message>
        <source>The old file is kept as %1.</source>
        <translation>Die alte Datei ist als %1 aufbewahrt.</translation>
    </message>
    <message>
        <source>Pairing Needed Again</source>
        <translation>Erneute Kopplung nötig</translation>
    </message>
</context>
<context>
    <name>CPanelPlaceholder</name>
    <message>
        <source>Panel %1</source>
        <translation>Bereich %1</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>Los geht&apos;s</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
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
        <translation>Einstellungen</translation>
    </message>
</context>
<context>
    <name>CPanelStreaming</name>
    <message>
        <source>Streaming Settings</source>
        <translation>Streaming-Einstellungen</translation>
    </message>
    <message>
        <source>Customize</source>
        <translation>Anpassen</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Netzwerktest</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Rückgängig</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Tipp:</translation>
    </message>
    <message>
        <source>Fast optimizes for low latency and high framerate over visual quality and is useful for fast paced games.

Beautiful optimizes for visual quality over responsiveness and is useful for casual games.

Balanced tries to maintain good visual quality while keeping high framerate and low latency.

You can adjust these settings while streaming by going to the Kelvo Farcast settings or opening the Kelvo game overlay.</source>
        <translation>„Schnell“ bevorzugt geringe Latenz und hohe Bildrate vor der Bildqualität und eignet sich für schnelle Spiele.

„Schön“ bevorzugt die Bildqualität vor der Reaktionsschnelligkeit und eignet sich für Gelegenheitsspiele.

„Ausgewogen“ versucht, eine gute Bildqualität bei hoher Bildrate und geringer Latenz zu halten.

Du kannst diese Einstellungen während des Streamings in den Farcast-Einstellungen von Kelvo oder im Kelvo-Overlay im Spiel ändern.</translation>
    </message>
    <message>
        <source>Microphone unavailable</source>
        <translation>Mikrofon nicht verfügbar</translation>
    </message>
    <message>
        <source>The microphone isn&apos;t available, disabling microphone streaming.</source>
        <translation>Das Mikrofon ist nicht verfügbar, das Streaming des Mikrofons wird deaktiviert.</translation>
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
        <translation>Deaktiviert</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Aktiviert</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Fast</source>
        <translation>Schnell</translation>
    </message>
    <message>
        <source>Balanced</source>
        <translation>Ausgewogen</translation>
    </message>
    <message>
        <source>Beautiful</source>
        <translation>Schön</translation>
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
        <translation>Quadrofonie (2 vorne, 2 hinten)</translation>
    </message>
    <message>
        <source>5.1 Surround</source>
        <translation>5.1-Surround</translation>
    </message>
    <message>
        <source>7.1 Surround</source>
        <translation>7.1-Surround</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Mikrofon</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Eingabe</translation>
    </message>
    <message>
        <source>Window Mode</source>
        <translation>Fenstermodus</translation>
    </message>
    <message>
        <source>Fullscreen</source>
        <translation>Vollbild</translation>
    </message>
    <message>
        <source>Windowed</source>
        <translation>Fenster</translation>
    </message>
    <message>
        <source>Game Shortcuts</source>
        <translation>Spielverknüpfungen</translation>
    </message>
    <message>
        <source>Launch Mode</source>
        <translation>Startmodus</translation>
    </message>
    <message>
        <source>Lounge View</source>
        <translation>Lounge-Ansicht</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>Desktop</translation>
    </message>
    <message>
        <source>Bandwidth Limit</source>
        <translation>Bandbreitenlimit</translation>
    </message>
    <message>
        <source>Automatic (recommended)</source>
        <translation>Automatisch (empfohlen)</translation>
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
        <translation>Unbegrenzt</translation>
    </message>
    <message>
        <source>Framerate Limit</source>
        <translation>Bildratenlimit</translation>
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
        <translation>Auflösungslimit</translation>
    </message>
    <message>
        <source>Performance Overlay</source>
        <translation>Leistungs-Overlay</translation>
    </message>
    <message>
        <source>Show Icons</source>
        <translation>Symbole anzeigen</translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation>Details anzeigen</translation>
    </message>
    <message>
        <source>Controller Overlay</source>
        <translation>Controller-Overlay</translation>
    </message>
    <message>
        <source>Default Button</source>
        <translation>Standardtaste</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Start-Taste</translation>
    </message>
    <message>
        <source>Back Button</source>
        <translation>Zurück-Taste</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Guide-Taste</translation>
    </message>
    <message>
        <source>Y Button</source>
        <translation>Y-Taste</translation>
    </message>
    <message>
        <source>Hardware Decoding</source>
        <translation>Hardware-Dekodierung</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>Nicht verfügbar</translation>
    </message>
    <message>
        <source>HEVC Video</source>
        <translation>HEVC-Video</translation>
    </message>
    <message>
        <source>AV1 Video</source>
        <translation>AV1-Video</translation>
    </message>
    <message>
        <source>Low Latency Networking</source>
        <translation>Netzwerk mit geringer Latenz</translation>
    </message>
    <message>
        <source>Audio Buffer Size</source>
        <translation>Audiopuffergröße</translation>
    </message>
    <message>
        <source>Unspecified</source>
        <translation>Nicht festgelegt</translation>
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
        <translation>Unkomprimiertes Audio</translation>
    </message>
    <message>
        <source>Automatic (enabled)</source>
        <translation>Automatisch (aktiviert)</translation>
    </message>
    <message>
        <source>My Devices</source>
        <translation>Meine Geräte</translation>
    </message>
    <message>
        <source>All Devices</source>
        <translation>Alle Geräte</translation>
    </message>
    <message>
        <source>Allow Direct Connection</source>
        <translation>Direktverbindung erlauben</translation>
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
        <translation>Zur Betaversion wechseln</translation>
    </message>
    <message>
        <source>Switch to public build</source>
        <translation>Zur öffentlichen Version wechseln</translation>
    </message>
    <message>
        <source>Send feedback to %1</source>
        <translation>Feedback an %1 senden</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Support</translation>
    </message>
    <message>
        <source>Improving Wireless</source>
        <translation>WLAN verbessern</translation>
    </message>
    <message>
        <source>Troubleshooting</source>
        <translation>Fehlerbehebung</translation>
    </message>
    <message>
        <source>Community</source>
        <translation>Community</translation>
    </message>
    <message>
        <source>Troubleshoot your device and connect with Kelvo Link users:
%1
</source>
        <translation>Behebe Probleme mit deinem Gerät und tausche dich mit anderen Nutzern von Kelvo Link aus:
%1
</translation>
    </message>
    <message>
        <source>Or, simply scan this QR code below with your mobile device:</source>
        <translation>Oder scanne einfach diesen QR-Code mit deinem Mobilgerät:</translation>
    </message>
    <message>
        <source>Kelvo Link version %1</source>
        <translation>Kelvo Link Version %1</translation>
    </message>
    <message>
        <source>No support site set</source>
        <translation>Keine Support-Website festgelegt</translation>
    </message>
    <message>
        <source>This link has no address yet. Name the support site as %1 in %2.</source>
        <translation>Dieser Link hat noch keine Adresse. Gib die Support-Website als %1 in %2 an.</translation>
    </message>
</context>
<context>
    <name>CPanelVirtualHere</name>
    <message>
        <source>VirtualHere Settings</source>
        <translation>VirtualHere-Einstellungen</translation>
    </message>
    <message>
        <source>USB devices such as racing wheels and joysticks can be shared directly with the remote computer using the third party product VirtualHere, available for purchase in the Kelvo Store.</source>
        <translation>USB-Geräte wie Lenkräder und Joysticks können mit dem Drittanbieterprodukt VirtualHere, das im Kelvo Store erhältlich ist, direkt mit dem entfernten Computer geteilt werden.</translation>
    </message>
    <message>
        <source>There are no USB devices plugged in.</source>
        <translation>Es sind keine USB-Geräte angeschlossen.</translation>
    </message>
    <message>
        <source>Ignored</source>
        <translation>Ignoriert</translation>
    </message>
    <message>
        <source>Shared</source>
        <translation>Geteilt</translation>
    </message>
</context>
<context>
    <name>CPanelWelcome</name>
    <message>
        <source>Welcome to Kelvo Link</source>
        <translation>Willkommen bei Kelvo Link</translation>
    </message>
    <message>
        <source>Stream games from your computer with Kelvo.</source>
        <translation>Streame mit Kelvo Spiele von deinem Computer.</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>Los geht&apos;s</translation>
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
        <translation>Verbessert 1080p</translation>
    </message>
    <message>
        <source>Enhanced 4K</source>
        <translation>Verbessert 4K</translation>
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
        <translation>Touch-Controller</translation>
    </message>
</context>
</TS>
