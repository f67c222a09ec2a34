<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="hu_HU" sourcelanguage="en_US">
<context>
    <name>CHostEntry</name>
    <message>
        <source>Done</source>
        <translation>Kész</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Mégse</translation>
    </message>
</context>
<context>
    <name>CPINEntry</name>
    <message>
        <source>Done</source>
        <translation>Kész</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Mégse</translation>
    </message>
</context>
<context>
    <name>CPanelComputers</name>
    <message>
        <source>Scanning for Computers</source>
        <translation>Számítógépek keresése</translation>
    </message>
    <message>
        <source>Scanning for computers running Kelvo...</source>
        <translation>Kelvót futtató számítógépek keresése…</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Kihagyás</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Hálózati teszt</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>Újrakeresés</translation>
    </message>
    <message>
        <source>Other Computer</source>
        <translation>Másik számítógép</translation>
    </message>
    <message>
        <source>Connect to Computer</source>
        <translation>Csatlakozás számítógéphez</translation>
    </message>
    <message>
        <source>Computer Settings</source>
        <translation>Számítógép-beállítások</translation>
    </message>
    <message>
        <source>Select a computer</source>
        <translation>Válasszon számítógépet</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.

Visit %1 for help.</source>
        <translation>Nem található Kelvót futtató számítógép. A párosításhoz használja a „Másik számítógép” gombot.

Segítség: %1</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Párosítás</translation>
    </message>
    <message>
        <source>Connecting to Kelvo...</source>
        <translation>Csatlakozás a Kelvóhoz…</translation>
    </message>
    <message>
        <source>Waiting for PIN...</source>
        <translation>Várakozás a PIN-kódra…</translation>
    </message>
    <message>
        <source>1. Go to Kelvo and click Kelvo &gt; Settings &gt; Farcast
2. Click on Pair Kelvo Link
3. Enter this PIN to continue</source>
        <translation>1. A Kelvóban válassza a Kelvo &gt; Beállítások &gt; Farcast menüpontot
2. Kattintson a Kelvo Link párosítása gombra
3. A folytatáshoz írja be ezt a PIN-kódot</translation>
    </message>
    <message>
        <source>Can&apos;t pair with Kelvo</source>
        <translation>Nem sikerült a párosítás a Kelvóval</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Tipp:</translation>
    </message>
    <message>
        <source>To use the Kelvo Link app, this device needs to be paired with a computer running Kelvo.</source>
        <translation>A Kelvo Link alkalmazás használatához ezt az eszközt párosítani kell egy Kelvót futtató számítógéppel.</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Az engedélyezés elutasítva</translation>
    </message>
    <message>
        <source>Remote Kelvo client is not logged in</source>
        <translation>A távoli Kelvo-kliens nincs bejelentkezve</translation>
    </message>
    <message>
        <source>Remote Kelvo client is offline</source>
        <translation>A távoli Kelvo-kliens offline</translation>
    </message>
    <message>
        <source>Remote Kelvo client is currently authorizing another device</source>
        <translation>A távoli Kelvo-kliens éppen egy másik eszközt engedélyez</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Az engedélyezés időtúllépés miatt megszakadt</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to Kelvo servers</source>
        <translation>Nem sikerült csatlakozni a Kelvo-kiszolgálókhoz</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Ismeretlen hiba</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.</source>
        <translation>Nem található Kelvót futtató számítógép. A párosításhoz használja a „Másik számítógép” gombot.</translation>
    </message>
</context>
<context>
    <name>CPanelConnect</name>
    <message>
        <source>Connect</source>
        <translation>Csatlakozás</translation>
    </message>
    <message>
        <source>Enter a numeric PIN to connect to the remote computer</source>
        <translation>A távoli számítógéphez való csatlakozáshoz írjon be egy számokból álló PIN-kódot</translation>
    </message>
    <message>
        <source>To update security code: Kelvo &gt; Settings &gt; Farcast &gt; Set PIN</source>
        <translation>A biztonsági kód módosítása: Kelvo &gt; Beállítások &gt; Farcast &gt; PIN-kód beállítása</translation>
    </message>
    <message>
        <source>Can&apos;t connect to %1</source>
        <translation>Nem sikerült csatlakozni ehhez: %1</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Csatlakozás…</translation>
    </message>
    <message>
        <source>Connecting to %1</source>
        <translation>Csatlakozás ehhez: %1</translation>
    </message>
    <message>
        <source>Updating game...</source>
        <translation>Játék frissítése…</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Párosítás</translation>
    </message>
    <message>
        <source>Enter the following code into Kelvo running on %1.</source>
        <translation>Írja be a következő kódot a(z) %1 gépen futó Kelvóba.</translation>
    </message>
    <message>
        <source>Testing Network</source>
        <translation>Hálózat tesztelése</translation>
    </message>
    <message>
        <source>Testing connection to %1 at %2 Mb/s</source>
        <translation>Kapcsolat tesztelése ezzel: %1, %2 Mbit/s sebességen</translation>
    </message>
    <message>
        <source>Network Test Failed</source>
        <translation>A hálózati teszt sikertelen</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to %1 on port %2</source>
        <translation>Nem sikerült csatlakozni ehhez: %1, a(z) %2 porton</translation>
    </message>
    <message>
        <source>Network Test Complete</source>
        <translation>A hálózati teszt befejeződött</translation>
    </message>
    <message>
        <source>Your network may have trouble streaming. Would you like to optimize your streaming settings for low bandwidth?

You can customize your settings anytime.</source>
        <translation>Hálózatán a streamelés akadozhat. Szeretné a streamelési beállításokat alacsony sávszélességre optimalizálni?

A beállításokat bármikor módosíthatja.</translation>
    </message>
    <message>
        <source>Your network is great for streaming. Would you like to optimize your streaming settings for high quality?

You can customize your settings anytime.</source>
        <translation>Hálózata kiválóan alkalmas streamelésre. Szeretné a streamelési beállításokat magas minőségre optimalizálni?

A beállításokat bármikor módosíthatja.</translation>
    </message>
    <message>
        <source>Streaming bandwidth test successful up to %1 Mb/s</source>
        <translation>A streamelési sávszélesség-teszt %1 Mbit/s-ig sikeres</translation>
    </message>
    <message>
        <source>Your network looks like it will work well with Kelvo Link.</source>
        <translation>Úgy tűnik, hálózata jól fog működni a Kelvo Linkkel.</translation>
    </message>
    <message>
        <source>Your network may have some quality issues but looks like it will work streaming casual games.</source>
        <translation>Hálózatán lehetnek minőségi problémák, de úgy tűnik, kevésbé igényes játékok streameléséhez elegendő.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please use a wired network for the best experience.</source>
        <translation>Előfordulhat, hogy hálózata nem működik jól a Kelvo Linkkel. A legjobb élményért használjon vezetékes hálózatot.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please make sure you&apos;re using a 5 GHz network and are close to the wireless router.</source>
        <translation>Előfordulhat, hogy hálózata nem működik jól a Kelvo Linkkel. Győződjön meg róla, hogy 5 GHz-es hálózatot használ, és közel van a vezeték nélküli routerhez.</translation>
    </message>
    <message>
        <source>(%1% frame loss, %2ms network variance)</source>
        <translation>(%1% képkockavesztés, %2 ms hálózati ingadozás)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Mégse</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Az engedélyezés elutasítva</translation>
    </message>
    <message>
        <source>Kelvo client is not logged in</source>
        <translation>A Kelvo-kliens nincs bejelentkezve</translation>
    </message>
    <message>
        <source>Kelvo client is offline</source>
        <translation>A Kelvo-kliens offline</translation>
    </message>
    <message>
        <source>Kelvo client is currently authorizing another device</source>
        <translation>A Kelvo-kliens éppen egy másik eszközt engedélyez</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Az engedélyezés időtúllépés miatt megszakadt</translation>
    </message>
    <message>
        <source>Streaming canceled on the remote computer</source>
        <translation>A streamelést megszakították a távoli számítógépen</translation>
    </message>
    <message>
        <source>Streaming is disabled in the settings on the remote computer</source>
        <translation>A streamelés le van tiltva a távoli számítógép beállításaiban</translation>
    </message>
    <message>
        <source>Streaming requires additional driver installation.

Please follow the Kelvo prompts on the remote computer.</source>
        <translation>A streameléshez további illesztőprogramok telepítése szükséges.

Kövesse a Kelvo utasításait a távoli számítógépen.</translation>
    </message>
    <message>
        <source>The screen is locked on the remote computer</source>
        <translation>A távoli számítógép képernyője zárolva van</translation>
    </message>
    <message>
        <source>Kelvo client is currently broadcasting a video stream</source>
        <translation>A Kelvo-kliens éppen videóadást közvetít</translation>
    </message>
    <message>
        <source>Kelvo client is currently in VR mode</source>
        <translation>A Kelvo-kliens éppen VR módban van</translation>
    </message>
    <message>
        <source>Kelvo Link Anywhere is not currently available</source>
        <translation>A Kelvo Link Anywhere jelenleg nem érhető el</translation>
    </message>
    <message>
        <source>Couldn&apos;t start streaming on the remote computer</source>
        <translation>Nem sikerült elindítani a streamelést a távoli számítógépen</translation>
    </message>
    <message>
        <source>Quick launch isn&apos;t possible.

Start streaming normally and then launch the game from Kelvo.</source>
        <translation>A gyorsindítás nem lehetséges.

Indítsa el a streamelést a szokásos módon, majd indítsa a játékot a Kelvóból.</translation>
    </message>
    <message>
        <source>Please make sure it is turned on and Kelvo is running.</source>
        <translation>Győződjön meg róla, hogy a számítógép be van kapcsolva, és a Kelvo fut.</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Ismeretlen hiba</translation>
    </message>
    <message>
        <source>Bummer...</source>
        <translation>Bosszantó…</translation>
    </message>
    <message>
        <source>Oh snap!</source>
        <translation>Hoppá!</translation>
    </message>
    <message>
        <source>Darn...</source>
        <translation>A csudába…</translation>
    </message>
    <message>
        <source>Okay...</source>
        <translation>Rendben…</translation>
    </message>
    <message>
        <source>Hmm...</source>
        <translation>Hmm…</translation>
    </message>
    <message>
        <source>Not bad...</source>
        <translation>Nem rossz…</translation>
    </message>
    <message>
        <source>Fantastic!</source>
        <translation>Fantasztikus!</translation>
    </message>
    <message>
        <source>Awesome!</source>
        <translation>Remek!</translation>
    </message>
    <message>
        <source>Great!</source>
        <translation>Nagyszerű!</translation>
    </message>
    <message>
        <source>The session key file could not be written to %1.</source>
        <translation>A munkamenetkulcs fájlját nem sikerült ide írni: %1.</translation>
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
        <translation>Kereszt</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>Kör</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Square</source>
        <translation>Négyzet</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Triangle</source>
        <translation>Háromszög</translation>
    </message>
    <message>
        <source>Back or Menu Button</source>
        <translation>Vissza vagy Menü gomb</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Guide gomb</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Start gomb</translation>
    </message>
    <message>
        <source>Left Thumbstick Button</source>
        <translation>Bal hüvelykujjkar gombja</translation>
    </message>
    <message>
        <source>Right Thumbstick Button</source>
        <translation>Jobb hüvelykujjkar gombja</translation>
    </message>
    <message>
        <source>Left Shoulder Button</source>
        <translation>Bal vállgomb</translation>
    </message>
    <message>
        <source>Right Shoulder Button</source>
        <translation>Jobb vállgomb</translation>
    </message>
    <message>
        <source>D-Pad (Up)</source>
        <translation>Iránygomb (fel)</translation>
    </message>
    <message>
        <source>D-Pad (Down)</source>
        <translation>Iránygomb (le)</translation>
    </message>
    <message>
        <source>D-Pad (Left)</source>
        <translation>Iránygomb (balra)</translation>
    </message>
    <message>
        <source>D-Pad (Right)</source>
        <translation>Iránygomb (jobbra)</translation>
    </message>
    <message>
        <source>Extra Button</source>
        <translation>Extra gomb</translation>
    </message>
    <message>
        <source>Primary Right Paddle</source>
        <translation>Első jobb lapát</translation>
    </message>
    <message>
        <source>Primary Left Paddle</source>
        <translation>Első bal lapát</translation>
    </message>
    <message>
        <source>Secondary Right Paddle</source>
        <translation>Második jobb lapát</translation>
    </message>
    <message>
        <source>Secondary Left Paddle</source>
        <translation>Második bal lapát</translation>
    </message>
    <message>
        <source>Left Thumbstick (Left)</source>
        <translation>Bal hüvelykujjkar (balra)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Right)</source>
        <translation>Bal hüvelykujjkar (jobbra)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Up)</source>
        <translation>Bal hüvelykujjkar (fel)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Down)</source>
        <translation>Bal hüvelykujjkar (le)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Left)</source>
        <translation>Jobb hüvelykujjkar (balra)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Right)</source>
        <translation>Jobb hüvelykujjkar (jobbra)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Up)</source>
        <translation>Jobb hüvelykujjkar (fel)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Down)</source>
        <translation>Jobb hüvelykujjkar (le)</translation>
    </message>
    <message>
        <source>Left Trigger</source>
        <translation>Bal ravasz</translation>
    </message>
    <message>
        <source>Right Trigger</source>
        <translation>Jobb ravasz</translation>
    </message>
    <message>
        <source>Controller Settings</source>
        <translation>Kontrollerbeállítások</translation>
    </message>
    <message>
        <source>Select a controller</source>
        <translation>Válasszon kontrollert</translation>
    </message>
    <message>
        <source>No controllers connected</source>
        <translation>Nincs csatlakoztatott kontroller</translation>
    </message>
    <message>
        <source>Pair Controller</source>
        <translation>Kontroller párosítása</translation>
    </message>
    <message>
        <source>Test Controller</source>
        <translation>Kontroller tesztelése</translation>
    </message>
    <message>
        <source>Setup Controller</source>
        <translation>Kontroller beállítása</translation>
    </message>
    <message>
        <source>Pair a Kelvo Controller</source>
        <translation>Kelvo Controller párosítása</translation>
    </message>
    <message>
        <source>Pair other controllers</source>
        <translation>Más kontrollerek párosítása</translation>
    </message>
    <message>
        <source>Pair Kelvo Controller</source>
        <translation>Kelvo Controller párosítása</translation>
    </message>
    <message>
        <source>To pair via Bluetooth, turn off your Kelvo Controller by pressing and holding the Kelvo button.</source>
        <translation>A Bluetooth-párosításhoz kapcsolja ki a Kelvo Controllert a Kelvo gomb nyomva tartásával.</translation>
    </message>
    <message>
        <source>Then turn it on while holding the Kelvo + B + R1 buttons for about 4 seconds until the controller chimes. The LED will rapidly blink with double blue pulses to indicate it is ready to pair.</source>
        <translation>Ezután kapcsolja be a Kelvo + B + R1 gombokat körülbelül 4 másodpercig nyomva tartva, amíg a kontroller hangjelzést nem ad. A LED gyors, kettős kék villogással jelzi, hogy készen áll a párosításra.</translation>
    </message>
    <message>
        <source>Go to your device&apos;s Bluetooth settings and find the Kelvo Controller. It will identify itself as &apos;Kelvo Ctrl (BT) FXA...&apos;</source>
        <translation>Nyissa meg az eszköz Bluetooth-beállításait, és keresse meg a Kelvo Controllert. &apos;Kelvo Ctrl (BT) FXA...&apos; néven jelenik meg.</translation>
    </message>
    <message>
        <source>Pair Game Controller</source>
        <translation>Játékvezérlő párosítása</translation>
    </message>
    <message>
        <source>Please refer to your controller&apos;s instructions to learn how to pair it with your device.</source>
        <translation>A kontroller eszközzel való párosításának módját a kontroller útmutatójában találja.</translation>
    </message>
    <message>
        <source>This may include putting your controller into pairing mode, going to your device&apos;s Bluetooth settings, and connecting to the controller.</source>
        <translation>Ehhez általában párosítási módba kell kapcsolni a kontrollert, meg kell nyitni az eszköz Bluetooth-beállításait, majd csatlakozni kell a kontrollerhez.</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Tipp:</translation>
    </message>
    <message>
        <source>The Kelvo Link app works with Kelvo Controllers as well as any other Bluetooth gamepad that is compatible with your device.</source>
        <translation>A Kelvo Link alkalmazás a Kelvo Controllerekkel és minden más, az eszközével kompatibilis Bluetooth-játékvezérlővel is működik.</translation>
    </message>
    <message>
        <source>Controllers reset</source>
        <translation>Kontrollerek visszaállítva</translation>
    </message>
    <message>
        <source>Controller mappings have been reset to default.</source>
        <translation>A kontrollerek gombkiosztása visszaállt az alapértelmezettre.</translation>
    </message>
    <message>
        <source>Test mapping for %1</source>
        <translation>Gombkiosztás tesztelése: %1</translation>
    </message>
    <message>
        <source>Setup mapping for %1</source>
        <translation>Gombkiosztás beállítása: %1</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Kihagyás</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Vissza</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Újrakezdés</translation>
    </message>
    <message>
        <source>Currently binding: %1</source>
        <translation>Hozzárendelés folyamatban: %1</translation>
    </message>
    <message>
        <source>Press %1 twice to end the test</source>
        <translation>A teszt befejezéséhez nyomja meg kétszer a(z) %1 gombot</translation>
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
        <translation>Mégse</translation>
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
        <translation>Streameljen játékokat a számítógépéről a Kelvóval.</translation>
    </message>
    <message>
        <source>Start Playing</source>
        <translation>Játék indítása</translation>
    </message>
    <message>
        <source>Warning: Unsupported Device</source>
        <translation>Figyelem: nem támogatott eszköz</translation>
    </message>
    <message>
        <source>This device (%1) doesn&apos;t have the network performance to stream Kelvo games.</source>
        <translation>Ennek az eszköznek (%1) nem elegendő a hálózati teljesítménye a Kelvo-játékok streameléséhez.</translation>
    </message>
    <message>
        <source>Warning: Unknown Device</source>
        <translation>Figyelem: ismeretlen eszköz</translation>
    </message>
    <message>
        <source>Kelvo Link performance hasn&apos;t been verified on this device (%1), so it may not perform well.</source>
        <translation>A Kelvo Link teljesítményét ezen az eszközön (%1) nem ellenőrizték, ezért lehet, hogy nem működik jól.</translation>
    </message>
    <message>
        <source>Checking...</source>
        <translation>Ellenőrzés…</translation>
    </message>
    <message>
        <source>No Controller Detected</source>
        <translation>Nem észlelhető kontroller</translation>
    </message>
    <message>
        <source>Network Test Ready</source>
        <translation>Hálózati teszt elérhető</translation>
    </message>
    <message>
        <source>Unsupported</source>
        <translation>Nem támogatott</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Ki</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>Zárolva</translation>
    </message>
    <message>
        <source>VR Mode</source>
        <translation>VR mód</translation>
    </message>
    <message>
        <source>Farcast active</source>
        <translation>Farcast aktív</translation>
    </message>
    <message>
        <source>Game in progress</source>
        <translation>Játék folyamatban</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>Nem érhető el</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>Kelvo Unavailable</source>
        <translation>A Kelvo nem érhető el</translation>
    </message>
    <message>
        <source>Slow Connection</source>
        <translation>Lassú kapcsolat</translation>
    </message>
    <message>
        <source>Fair Connection</source>
        <translation>Közepes kapcsolat</translation>
    </message>
    <message>
        <source>Good Connection</source>
        <translation>Jó kapcsolat</translation>
    </message>
    <message>
        <source>No computer selected</source>
        <translation>Nincs kiválasztott számítógép</translation>
    </message>
    <message>
        <source>Network test not run</source>
        <translation>A hálózati teszt nem futott</translation>
    </message>
    <message>
        <source>This device&apos;s id could not be read, so it has a new one. Every computer it was paired with must be paired again.</source>
        <translation>Az eszköz azonosítója nem olvasható, ezért újat kapott. Minden számítógépet, amellyel párosítva volt, újra párosítani kell.</translation>
    </message>
    <message>
        <source>The old file is kept as %1.</source>
        <translation>A régi fájl megmaradt itt: %1.</translation>
    </message>
    <message>
        <source>Pairing Needed Again</source>
        <translation>Újra párosítás szükséges</translation>
    </message>
</context>
<context>
    <name>CPanelPlaceholder</name>
    <message>
        <source>Panel %1</source>
        <translation>%1. panel</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>Kezdés</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Vissza</translation>
    </message>
</context>
<context>
    <name>CPanelSettings</name>
    <message>
        <source>Computer</source>
        <translation>Számítógép</translation>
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
        <translation>Streamelés</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Beállítások</translation>
    </message>
</context>
<context>
    <name>CPanelStreaming</name>
    <message>
        <source>Streaming Settings</source>
        <translation>Streamelési beállítások</translation>
    </message>
    <message>
        <source>Customize</source>
        <translation>Testreszabás</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Hálózati teszt</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Visszavonás</translation>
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
        <translation>A Gyors a kis késleltetést és a magas képkockasebességet helyezi előtérbe a képminőséggel szemben, így pörgős játékokhoz ajánlott.

A Szép a képminőséget helyezi előtérbe a válaszidővel szemben, így kevésbé igényes játékokhoz ajánlott.

A Kiegyensúlyozott jó képminőséget próbál fenntartani magas képkockasebesség és kis késleltetés mellett.

A beállításokat streamelés közben is módosíthatja a Kelvo Farcast-beállításaiban vagy a Kelvo játékon belüli átfedésének megnyitásával.</translation>
    </message>
    <message>
        <source>Microphone unavailable</source>
        <translation>A mikrofon nem érhető el</translation>
    </message>
    <message>
        <source>The microphone isn&apos;t available, disabling microphone streaming.</source>
        <translation>A mikrofon nem érhető el, ezért a mikrofonstreamelés kikapcsol.</translation>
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
        <translation>Automatikus (%1x%2)</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Ki</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Be</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Videó</translation>
    </message>
    <message>
        <source>Fast</source>
        <translation>Gyors</translation>
    </message>
    <message>
        <source>Balanced</source>
        <translation>Kiegyensúlyozott</translation>
    </message>
    <message>
        <source>Beautiful</source>
        <translation>Szép</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Hang</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Sztereó</translation>
    </message>
    <message>
        <source>Quadraphonic (2 front, 2 rear)</source>
        <translation>Kvadrofon (2 első, 2 hátsó)</translation>
    </message>
    <message>
        <source>5.1 Surround</source>
        <translation>5.1 térhatású</translation>
    </message>
    <message>
        <source>7.1 Surround</source>
        <translation>7.1 térhatású</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Mikrofon</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Bevitel</translation>
    </message>
    <message>
        <source>Window Mode</source>
        <translation>Ablakmód</translation>
    </message>
    <message>
        <source>Fullscreen</source>
        <translation>Teljes képernyő</translation>
    </message>
    <message>
        <source>Windowed</source>
        <translation>Ablakos</translation>
    </message>
    <message>
        <source>Game Shortcuts</source>
        <translation>Játékparancsikonok</translation>
    </message>
    <message>
        <source>Launch Mode</source>
        <translation>Indítási mód</translation>
    </message>
    <message>
        <source>Lounge View</source>
        <translation>Nappali nézet</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>Asztal</translation>
    </message>
    <message>
        <source>Bandwidth Limit</source>
        <translation>Sávszélesség-korlát</translation>
    </message>
    <message>
        <source>Automatic (recommended)</source>
        <translation>Automatikus (ajánlott)</translation>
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
        <translation>Korlátlan</translation>
    </message>
    <message>
        <source>Framerate Limit</source>
        <translation>Képkockasebesség-korlát</translation>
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
        <translation>Felbontáskorlát</translation>
    </message>
    <message>
        <source>Performance Overlay</source>
        <translation>Teljesítményátfedés</translation>
    </message>
    <message>
        <source>Show Icons</source>
        <translation>Ikonok megjelenítése</translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation>Részletek megjelenítése</translation>
    </message>
    <message>
        <source>Controller Overlay</source>
        <translation>Kontrollerátfedés</translation>
    </message>
    <message>
        <source>Default Button</source>
        <translation>Alapértelmezett gomb</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Start gomb</translation>
    </message>
    <message>
        <source>Back Button</source>
        <translation>Vissza gomb</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Guide gomb</translation>
    </message>
    <message>
        <source>Y Button</source>
        <translation>Y gomb</translation>
    </message>
    <message>
        <source>Hardware Decoding</source>
        <translation>Hardveres dekódolás</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>Nem érhető el</translation>
    </message>
    <message>
        <source>HEVC Video</source>
        <translation>HEVC-videó</translation>
    </message>
    <message>
        <source>AV1 Video</source>
        <translation>AV1-videó</translation>
    </message>
    <message>
        <source>Low Latency Networking</source>
        <translation>Kis késleltetésű hálózat</translation>
    </message>
    <message>
        <source>Audio Buffer Size</source>
        <translation>Hangpuffer mérete</translation>
    </message>
    <message>
        <source>Unspecified</source>
        <translation>Nincs megadva</translation>
    </message>
    <message>
        <source>Automatic (20 ms)</source>
        <translation>Automatikus (20 ms)</translation>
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
        <translation>Tömörítetlen hang</translation>
    </message>
    <message>
        <source>Automatic (enabled)</source>
        <translation>Automatikus (be)</translation>
    </message>
    <message>
        <source>My Devices</source>
        <translation>Saját eszközök</translation>
    </message>
    <message>
        <source>All Devices</source>
        <translation>Minden eszköz</translation>
    </message>
    <message>
        <source>Allow Direct Connection</source>
        <translation>Közvetlen kapcsolat engedélyezése</translation>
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
        <translation>Váltás béta verzióra</translation>
    </message>
    <message>
        <source>Switch to public build</source>
        <translation>Váltás nyilvános verzióra</translation>
    </message>
    <message>
        <source>Send feedback to %1</source>
        <translation>Visszajelzés küldése ide: %1</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Támogatás</translation>
    </message>
    <message>
        <source>Improving Wireless</source>
        <translation>A vezeték nélküli kapcsolat javítása</translation>
    </message>
    <message>
        <source>Troubleshooting</source>
        <translation>Hibaelhárítás</translation>
    </message>
    <message>
        <source>Community</source>
        <translation>Közösség</translation>
    </message>
    <message>
        <source>Troubleshoot your device and connect with Kelvo Link users:
%1
</source>
        <translation>Hárítsa el eszköze hibáit, és lépjen kapcsolatba más Kelvo Link-felhasználókkal:
%1
</translation>
    </message>
    <message>
        <source>Or, simply scan this QR code below with your mobile device:</source>
        <translation>Vagy egyszerűen olvassa be az alábbi QR-kódot mobileszközével:</translation>
    </message>
    <message>
        <source>Kelvo Link version %1</source>
        <translation>Kelvo Link %1 verzió</translation>
    </message>
    <message>
        <source>No support site set</source>
        <translation>Nincs megadva támogatási webhely</translation>
    </message>
    <message>
        <source>This link has no address yet. Name the support site as %1 in %2.</source>
        <translation>Ennek a hivatkozásnak még nincs címe. Adja meg a támogatási webhelyet %1 néven itt: %2.</translation>
    </message>
</context>
<context>
    <name>CPanelVirtualHere</name>
    <message>
        <source>VirtualHere Settings</source>
        <translation>VirtualHere-beállítások</translation>
    </message>
    <message>
        <source>USB devices such as racing wheels and joysticks can be shared directly with the remote computer using the third party product VirtualHere, available for purchase in the Kelvo Store.</source>
        <translation>Az USB-eszközök, például versenykormányok és joystickok közvetlenül megoszthatók a távoli számítógéppel a harmadik féltől származó VirtualHere termékkel, amely megvásárolható a Kelvo Store-ban.</translation>
    </message>
    <message>
        <source>There are no USB devices plugged in.</source>
        <translation>Nincs csatlakoztatott USB-eszköz.</translation>
    </message>
    <message>
        <source>Ignored</source>
        <translation>Figyelmen kívül hagyva</translation>
    </message>
    <message>
        <source>Shared</source>
        <translation>Megosztva</translation>
    </message>
</context>
<context>
    <name>CPanelWelcome</name>
    <message>
        <source>Welcome to Kelvo Link</source>
        <translation>Üdvözli a Kelvo Link</translation>
    </message>
    <message>
        <source>Stream games from your computer with Kelvo.</source>
        <translation>Streameljen játékokat a számítógépéről a Kelvóval.</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>Kezdés</translation>
    </message>
</context>
<context>
    <name>CPresetWidget</name>
    <message>
        <source>Default</source>
        <translation>Alapértelmezett</translation>
    </message>
    <message>
        <source>Enhanced 1080p</source>
        <translation>Továbbfejlesztett 1080p</translation>
    </message>
    <message>
        <source>Enhanced 4K</source>
        <translation>Továbbfejlesztett 4K</translation>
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
        <translation>Érintőképernyős kontroller</translation>
    </message>
</context>
</TS>
