<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fi_FI" sourcelanguage="en_US">
<context>
    <name>CHostEntry</name>
    <message>
        <source>Done</source>
        <translation>Valmis</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Peruuta</translation>
    </message>
</context>
<context>
    <name>CPINEntry</name>
    <message>
        <source>Done</source>
        <translation>Valmis</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Peruuta</translation>
    </message>
</context>
<context>
    <name>CPanelComputers</name>
    <message>
        <source>Scanning for Computers</source>
        <translation>Etsitään tietokoneita</translation>
    </message>
    <message>
        <source>Scanning for computers running Kelvo...</source>
        <translation>Etsitään tietokoneita, joissa Kelvo on käynnissä…</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Ohita</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Verkkotesti</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>Etsi uudelleen</translation>
    </message>
    <message>
        <source>Other Computer</source>
        <translation>Muu tietokone</translation>
    </message>
    <message>
        <source>Connect to Computer</source>
        <translation>Yhdistä tietokoneeseen</translation>
    </message>
    <message>
        <source>Computer Settings</source>
        <translation>Tietokoneen asetukset</translation>
    </message>
    <message>
        <source>Select a computer</source>
        <translation>Valitse tietokone</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.

Visit %1 for help.</source>
        <translation>Tietokoneita, joissa Kelvo on käynnissä, ei löytynyt. Muodosta pariliitos tietokoneeseesi Muu tietokone -painikkeella.

Ohjeita: %1</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Pariliitos</translation>
    </message>
    <message>
        <source>Connecting to Kelvo...</source>
        <translation>Yhdistetään Kelvoon…</translation>
    </message>
    <message>
        <source>Waiting for PIN...</source>
        <translation>Odotetaan PIN-koodia…</translation>
    </message>
    <message>
        <source>1. Go to Kelvo and click Kelvo &gt; Settings &gt; Farcast
2. Click on Pair Kelvo Link
3. Enter this PIN to continue</source>
        <translation>1. Valitse Kelvossa Kelvo &gt; Asetukset &gt; Farcast
2. Napsauta Muodosta pariliitos Kelvo Linkiin
3. Jatka syöttämällä tämä PIN-koodi</translation>
    </message>
    <message>
        <source>Can&apos;t pair with Kelvo</source>
        <translation>Pariliitosta Kelvoon ei voi muodostaa</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Vinkki:</translation>
    </message>
    <message>
        <source>To use the Kelvo Link app, this device needs to be paired with a computer running Kelvo.</source>
        <translation>Jotta voit käyttää Kelvo Link -sovellusta, tämän laitteen on oltava pariliitetty tietokoneeseen, jossa Kelvo on käynnissä.</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Valtuutus evättiin</translation>
    </message>
    <message>
        <source>Remote Kelvo client is not logged in</source>
        <translation>Etäkoneen Kelvo-asiakasohjelmaan ei ole kirjauduttu</translation>
    </message>
    <message>
        <source>Remote Kelvo client is offline</source>
        <translation>Etäkoneen Kelvo-asiakasohjelma on offline-tilassa</translation>
    </message>
    <message>
        <source>Remote Kelvo client is currently authorizing another device</source>
        <translation>Etäkoneen Kelvo-asiakasohjelma valtuuttaa parhaillaan toista laitetta</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Valtuutus aikakatkaistiin</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to Kelvo servers</source>
        <translation>Kelvon palvelimiin ei saatu yhteyttä</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Tuntematon virhe</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.</source>
        <translation>Tietokoneita, joissa Kelvo on käynnissä, ei löytynyt. Muodosta pariliitos tietokoneeseesi Muu tietokone -painikkeella.</translation>
    </message>
</context>
<context>
    <name>CPanelConnect</name>
    <message>
        <source>Connect</source>
        <translation>Yhdistä</translation>
    </message>
    <message>
        <source>Enter a numeric PIN to connect to the remote computer</source>
        <translation>Yhdistä etätietokoneeseen syöttämällä numeerinen PIN-koodi</translation>
    </message>
    <message>
        <source>To update security code: Kelvo &gt; Settings &gt; Farcast &gt; Set PIN</source>
        <translation>Turvakoodin vaihtaminen: Kelvo &gt; Asetukset &gt; Farcast &gt; Aseta PIN-koodi</translation>
    </message>
    <message>
        <source>Can&apos;t connect to %1</source>
        <translation>Yhteyttä kohteeseen %1 ei voi muodostaa</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Yhdistetään…</translation>
    </message>
    <message>
        <source>Connecting to %1</source>
        <translation>Yhdistetään kohteeseen %1</translation>
    </message>
    <message>
        <source>Updating game...</source>
        <translation>Päivitetään peliä…</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Pariliitos</translation>
    </message>
    <message>
        <source>Enter the following code into Kelvo running on %1.</source>
        <translation>Syötä seuraava koodi Kelvoon tietokoneella %1.</translation>
    </message>
    <message>
        <source>Testing Network</source>
        <translation>Testataan verkkoa</translation>
    </message>
    <message>
        <source>Testing connection to %1 at %2 Mb/s</source>
        <translation>Testataan yhteyttä kohteeseen %1 nopeudella %2 Mbit/s</translation>
    </message>
    <message>
        <source>Network Test Failed</source>
        <translation>Verkkotesti epäonnistui</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to %1 on port %2</source>
        <translation>Yhteyttä kohteeseen %1 porttiin %2 ei saatu</translation>
    </message>
    <message>
        <source>Network Test Complete</source>
        <translation>Verkkotesti valmis</translation>
    </message>
    <message>
        <source>Your network may have trouble streaming. Would you like to optimize your streaming settings for low bandwidth?

You can customize your settings anytime.</source>
        <translation>Verkossasi voi olla ongelmia suoratoistossa. Haluatko optimoida suoratoistoasetukset pienelle kaistanleveydelle?

Voit muokata asetuksia milloin tahansa.</translation>
    </message>
    <message>
        <source>Your network is great for streaming. Would you like to optimize your streaming settings for high quality?

You can customize your settings anytime.</source>
        <translation>Verkkosi sopii erinomaisesti suoratoistoon. Haluatko optimoida suoratoistoasetukset korkealle laadulle?

Voit muokata asetuksia milloin tahansa.</translation>
    </message>
    <message>
        <source>Streaming bandwidth test successful up to %1 Mb/s</source>
        <translation>Kaistanleveystesti onnistui nopeuteen %1 Mbit/s asti</translation>
    </message>
    <message>
        <source>Your network looks like it will work well with Kelvo Link.</source>
        <translation>Verkkosi näyttää toimivan hyvin Kelvo Linkin kanssa.</translation>
    </message>
    <message>
        <source>Your network may have some quality issues but looks like it will work streaming casual games.</source>
        <translation>Verkossasi voi olla joitakin laatuongelmia, mutta se näyttää riittävän kevyiden pelien suoratoistoon.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please use a wired network for the best experience.</source>
        <translation>Verkkosi ei ehkä toimi hyvin Kelvo Linkin kanssa. Käytä parhaan kokemuksen saamiseksi langallista verkkoa.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please make sure you&apos;re using a 5 GHz network and are close to the wireless router.</source>
        <translation>Verkkosi ei ehkä toimi hyvin Kelvo Linkin kanssa. Varmista, että käytät 5 GHz:n verkkoa ja olet lähellä langatonta reititintä.</translation>
    </message>
    <message>
        <source>(%1% frame loss, %2ms network variance)</source>
        <translation>(kuvahävikki %1 %, verkon vaihtelu %2 ms)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Peruuta</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Valtuutus evättiin</translation>
    </message>
    <message>
        <source>Kelvo client is not logged in</source>
        <translation>Kelvo-asiakasohjelmaan ei ole kirjauduttu</translation>
    </message>
    <message>
        <source>Kelvo client is offline</source>
        <translation>Kelvo-asiakasohjelma on offline-tilassa</translation>
    </message>
    <message>
        <source>Kelvo client is currently authorizing another device</source>
        <translation>Kelvo-asiakasohjelma valtuuttaa parhaillaan toista laitetta</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Valtuutus aikakatkaistiin</translation>
    </message>
    <message>
        <source>Streaming canceled on the remote computer</source>
        <translation>Suoratoisto peruttiin etätietokoneella</translation>
    </message>
    <message>
        <source>Streaming is disabled in the settings on the remote computer</source>
        <translation>Suoratoisto on poistettu käytöstä etätietokoneen asetuksissa</translation>
    </message>
    <message>
        <source>Streaming requires additional driver installation.

Please follow the Kelvo prompts on the remote computer.</source>
        <translation>Suoratoisto vaatii lisäohjainten asentamisen.

Noudata Kelvon ohjeita etätietokoneella.</translation>
    </message>
    <message>
        <source>The screen is locked on the remote computer</source>
        <translation>Etätietokoneen näyttö on lukittu</translation>
    </message>
    <message>
        <source>Kelvo client is currently broadcasting a video stream</source>
        <translation>Kelvo-asiakasohjelma lähettää parhaillaan videolähetystä</translation>
    </message>
    <message>
        <source>Kelvo client is currently in VR mode</source>
        <translation>Kelvo-asiakasohjelma on parhaillaan VR-tilassa</translation>
    </message>
    <message>
        <source>Kelvo Link Anywhere is not currently available</source>
        <translation>Kelvo Link Anywhere ei ole tällä hetkellä käytettävissä</translation>
    </message>
    <message>
        <source>Couldn&apos;t start streaming on the remote computer</source>
        <translation>Suoratoistoa ei voitu aloittaa etätietokoneella</translation>
    </message>
    <message>
        <source>Quick launch isn&apos;t possible.

Start streaming normally and then launch the game from Kelvo.</source>
        <translation>Pikakäynnistys ei ole mahdollinen.

Aloita suoratoisto tavalliseen tapaan ja käynnistä peli sitten Kelvosta.</translation>
    </message>
    <message>
        <source>Please make sure it is turned on and Kelvo is running.</source>
        <translation>Varmista, että tietokone on päällä ja Kelvo on käynnissä.</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Tuntematon virhe</translation>
    </message>
    <message>
        <source>Bummer...</source>
        <translation>Harmi…</translation>
    </message>
    <message>
        <source>Oh snap!</source>
        <translation>Hups!</translation>
    </message>
    <message>
        <source>Darn...</source>
        <translation>Voi ei…</translation>
    </message>
    <message>
        <source>Okay...</source>
        <translation>No niin…</translation>
    </message>
    <message>
        <source>Hmm...</source>
        <translation>Hmm…</translation>
    </message>
    <message>
        <source>Not bad...</source>
        <translation>Ei hassumpi…</translation>
    </message>
    <message>
        <source>Fantastic!</source>
        <translation>Fantastista!</translation>
    </message>
    <message>
        <source>Awesome!</source>
        <translation>Mahtavaa!</translation>
    </message>
    <message>
        <source>Great!</source>
        <translation>Hienoa!</translation>
    </message>
    <message>
        <source>The session key file could not be written to %1.</source>
        <translation>Istuntoavaimen tiedostoa ei voitu kirjoittaa kansioon %1.</translation>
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
        <translation>Risti</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>Ympyrä</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Square</source>
        <translation>Neliö</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Triangle</source>
        <translation>Kolmio</translation>
    </message>
    <message>
        <source>Back or Menu Button</source>
        <translation>Takaisin- tai valikkopainike</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Guide-painike</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Start-painike</translation>
    </message>
    <message>
        <source>Left Thumbstick Button</source>
        <translation>Vasemman tikun painike</translation>
    </message>
    <message>
        <source>Right Thumbstick Button</source>
        <translation>Oikean tikun painike</translation>
    </message>
    <message>
        <source>Left Shoulder Button</source>
        <translation>Vasen olkapainike</translation>
    </message>
    <message>
        <source>Right Shoulder Button</source>
        <translation>Oikea olkapainike</translation>
    </message>
    <message>
        <source>D-Pad (Up)</source>
        <translation>Ristiohjain (ylös)</translation>
    </message>
    <message>
        <source>D-Pad (Down)</source>
        <translation>Ristiohjain (alas)</translation>
    </message>
    <message>
        <source>D-Pad (Left)</source>
        <translation>Ristiohjain (vasemmalle)</translation>
    </message>
    <message>
        <source>D-Pad (Right)</source>
        <translation>Ristiohjain (oikealle)</translation>
    </message>
    <message>
        <source>Extra Button</source>
        <translation>Lisäpainike</translation>
    </message>
    <message>
        <source>Primary Right Paddle</source>
        <translation>Ensimmäinen oikea melapainike</translation>
    </message>
    <message>
        <source>Primary Left Paddle</source>
        <translation>Ensimmäinen vasen melapainike</translation>
    </message>
    <message>
        <source>Secondary Right Paddle</source>
        <translation>Toinen oikea melapainike</translation>
    </message>
    <message>
        <source>Secondary Left Paddle</source>
        <translation>Toinen vasen melapainike</translation>
    </message>
    <message>
        <source>Left Thumbstick (Left)</source>
        <translation>Vasen tikku (vasemmalle)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Right)</source>
        <translation>Vasen tikku (oikealle)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Up)</source>
        <translation>Vasen tikku (ylös)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Down)</source>
        <translation>Vasen tikku (alas)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Left)</source>
        <translation>Oikea tikku (vasemmalle)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Right)</source>
        <translation>Oikea tikku (oikealle)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Up)</source>
        <translation>Oikea tikku (ylös)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Down)</source>
        <translation>Oikea tikku (alas)</translation>
    </message>
    <message>
        <source>Left Trigger</source>
        <translation>Vasen liipaisin</translation>
    </message>
    <message>
        <source>Right Trigger</source>
        <translation>Oikea liipaisin</translation>
    </message>
    <message>
        <source>Controller Settings</source>
        <translation>Ohjaimen asetukset</translation>
    </message>
    <message>
        <source>Select a controller</source>
        <translation>Valitse ohjain</translation>
    </message>
    <message>
        <source>No controllers connected</source>
        <translation>Ohjaimia ei ole yhdistetty</translation>
    </message>
    <message>
        <source>Pair Controller</source>
        <translation>Muodosta ohjaimen pariliitos</translation>
    </message>
    <message>
        <source>Test Controller</source>
        <translation>Testaa ohjainta</translation>
    </message>
    <message>
        <source>Setup Controller</source>
        <translation>Määritä ohjain</translation>
    </message>
    <message>
        <source>Pair a Kelvo Controller</source>
        <translation>Kelvo Controllerin pariliitos</translation>
    </message>
    <message>
        <source>Pair other controllers</source>
        <translation>Muiden ohjainten pariliitos</translation>
    </message>
    <message>
        <source>Pair Kelvo Controller</source>
        <translation>Kelvo Controllerin pariliitos</translation>
    </message>
    <message>
        <source>To pair via Bluetooth, turn off your Kelvo Controller by pressing and holding the Kelvo button.</source>
        <translation>Jos haluat muodostaa pariliitoksen Bluetoothilla, sammuta Kelvo Controller pitämällä Kelvo-painiketta painettuna.</translation>
    </message>
    <message>
        <source>Then turn it on while holding the Kelvo + B + R1 buttons for about 4 seconds until the controller chimes. The LED will rapidly blink with double blue pulses to indicate it is ready to pair.</source>
        <translation>Käynnistä se sitten pitämällä painikkeita Kelvo + B + R1 painettuna noin 4 sekuntia, kunnes ohjaimesta kuuluu ääni. Merkkivalo vilkkuu nopeasti kaksoissinisin välähdyksin merkiksi siitä, että ohjain on valmis pariliitokseen.</translation>
    </message>
    <message>
        <source>Go to your device&apos;s Bluetooth settings and find the Kelvo Controller. It will identify itself as &apos;Kelvo Ctrl (BT) FXA...&apos;</source>
        <translation>Avaa laitteen Bluetooth-asetukset ja etsi Kelvo Controller. Se näkyy nimellä &apos;Kelvo Ctrl (BT) FXA...&apos;</translation>
    </message>
    <message>
        <source>Pair Game Controller</source>
        <translation>Peliohjaimen pariliitos</translation>
    </message>
    <message>
        <source>Please refer to your controller&apos;s instructions to learn how to pair it with your device.</source>
        <translation>Ohjaimen ohjeista näet, miten muodostat pariliitoksen laitteeseesi.</translation>
    </message>
    <message>
        <source>This may include putting your controller into pairing mode, going to your device&apos;s Bluetooth settings, and connecting to the controller.</source>
        <translation>Yleensä ohjain asetetaan pariliitostilaan, laitteen Bluetooth-asetukset avataan ja ohjaimeen muodostetaan yhteys.</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Vinkki:</translation>
    </message>
    <message>
        <source>The Kelvo Link app works with Kelvo Controllers as well as any other Bluetooth gamepad that is compatible with your device.</source>
        <translation>Kelvo Link -sovellus toimii Kelvo Controllerien sekä kaikkien muiden laitteesi kanssa yhteensopivien Bluetooth-peliohjainten kanssa.</translation>
    </message>
    <message>
        <source>Controllers reset</source>
        <translation>Ohjaimet nollattu</translation>
    </message>
    <message>
        <source>Controller mappings have been reset to default.</source>
        <translation>Ohjainten painikemääritykset on palautettu oletusarvoihin.</translation>
    </message>
    <message>
        <source>Test mapping for %1</source>
        <translation>Testaa ohjaimen %1 määritykset</translation>
    </message>
    <message>
        <source>Setup mapping for %1</source>
        <translation>Määritä ohjaimen %1 painikkeet</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Ohita</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Takaisin</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Aloita alusta</translation>
    </message>
    <message>
        <source>Currently binding: %1</source>
        <translation>Määritetään: %1</translation>
    </message>
    <message>
        <source>Press %1 twice to end the test</source>
        <translation>Lopeta testi painamalla %1 kahdesti</translation>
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
        <translation>Peruuta</translation>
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
        <translation>Suoratoista pelejä tietokoneeltasi Kelvolla.</translation>
    </message>
    <message>
        <source>Start Playing</source>
        <translation>Aloita pelaaminen</translation>
    </message>
    <message>
        <source>Warning: Unsupported Device</source>
        <translation>Varoitus: laitetta ei tueta</translation>
    </message>
    <message>
        <source>This device (%1) doesn&apos;t have the network performance to stream Kelvo games.</source>
        <translation>Tämän laitteen (%1) verkkosuorituskyky ei riitä Kelvo-pelien suoratoistoon.</translation>
    </message>
    <message>
        <source>Warning: Unknown Device</source>
        <translation>Varoitus: tuntematon laite</translation>
    </message>
    <message>
        <source>Kelvo Link performance hasn&apos;t been verified on this device (%1), so it may not perform well.</source>
        <translation>Kelvo Linkin suorituskykyä ei ole varmistettu tällä laitteella (%1), joten se ei ehkä toimi hyvin.</translation>
    </message>
    <message>
        <source>Checking...</source>
        <translation>Tarkistetaan…</translation>
    </message>
    <message>
        <source>No Controller Detected</source>
        <translation>Ohjainta ei havaittu</translation>
    </message>
    <message>
        <source>Network Test Ready</source>
        <translation>Verkkotesti käytettävissä</translation>
    </message>
    <message>
        <source>Unsupported</source>
        <translation>Ei tuettu</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Pois</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>Lukittu</translation>
    </message>
    <message>
        <source>VR Mode</source>
        <translation>VR-tila</translation>
    </message>
    <message>
        <source>Farcast active</source>
        <translation>Farcast käytössä</translation>
    </message>
    <message>
        <source>Game in progress</source>
        <translation>Peli käynnissä</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>Ei käytettävissä</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>Kelvo Unavailable</source>
        <translation>Kelvo ei käytettävissä</translation>
    </message>
    <message>
        <source>Slow Connection</source>
        <translation>Hidas yhteys</translation>
    </message>
    <message>
        <source>Fair Connection</source>
        <translation>Kohtalainen yhteys</translation>
    </message>
    <message>
        <source>Good Connection</source>
        <translation>Hyvä yhteys</translation>
    </message>
    <message>
        <source>No computer selected</source>
        <translation>Tietokonetta ei ole valittu</translation>
    </message>
    <message>
        <source>Network test not run</source>
        <translation>Verkkotestiä ei ole tehty</translation>
    </message>
    <message>
        <source>This device&apos;s id could not be read, so it has a new one. Every computer it was paired with must be paired again.</source>
        <translation>Tämän laitteen tunnusta ei voitu lukea, joten se sai uuden. Jokainen tietokone, johon sillä oli pariliitos, on liitettävä pariksi uudelleen.</translation>
    </message>
    <message>
        <source>The old file is kept as %1.</source>
        <translation>Vanha tiedosto on tallessa nimellä %1.</translation>
    </message>
    <message>
        <source>Pairing Needed Again</source>
        <translation>Pariliitos tarvitaan uudelleen</translation>
    </message>
</context>
<context>
    <name>CPanelPlaceholder</name>
    <message>
        <source>Panel %1</source>
        <translation>Paneeli %1</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>Aloita</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Takaisin</translation>
    </message>
</context>
<context>
    <name>CPanelSettings</name>
    <message>
        <source>Computer</source>
        <translation>Tietokone</translation>
    </message>
    <message>
        <source>Controller</source>
        <translation>Ohjain</translation>
    </message>
    <message>
        <source>VirtualHere</source>
        <translation>VirtualHere</translation>
    </message>
    <message>
        <source>Streaming</source>
        <translation>Suoratoisto</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Asetukset</translation>
    </message>
</context>
<context>
    <name>CPanelStreaming</name>
    <message>
        <source>Streaming Settings</source>
        <translation>Suoratoistoasetukset</translation>
    </message>
    <message>
        <source>Customize</source>
        <translation>Mukauta</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Verkkotesti</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Kumoa</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Vinkki:</translation>
    </message>
    <message>
        <source>Fast optimizes for low latency and high framerate over visual quality and is useful for fast paced games.

Beautiful optimizes for visual quality over responsiveness and is useful for casual games.

Balanced tries to maintain good visual quality while keeping high framerate and low latency.

You can adjust these settings while streaming by going to the Kelvo Farcast settings or opening the Kelvo game overlay.</source>
        <translation>Nopea asettaa pienen viiveen ja suuren kuvataajuuden kuvanlaadun edelle ja sopii nopeatempoisiin peleihin.

Kaunis asettaa kuvanlaadun reagointikyvyn edelle ja sopii kevyisiin peleihin.

Tasapainoinen pyrkii säilyttämään hyvän kuvanlaadun suurella kuvataajuudella ja pienellä viiveellä.

Voit muuttaa näitä asetuksia suoratoiston aikana Kelvon Farcast-asetuksissa tai Kelvon pelinsisäisessä peittokuvassa.</translation>
    </message>
    <message>
        <source>Microphone unavailable</source>
        <translation>Mikrofoni ei ole käytettävissä</translation>
    </message>
    <message>
        <source>The microphone isn&apos;t available, disabling microphone streaming.</source>
        <translation>Mikrofoni ei ole käytettävissä, joten mikrofonin suoratoisto poistetaan käytöstä.</translation>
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
        <translation>Automaattinen (%1x%2)</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Pois</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Päällä</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Fast</source>
        <translation>Nopea</translation>
    </message>
    <message>
        <source>Balanced</source>
        <translation>Tasapainoinen</translation>
    </message>
    <message>
        <source>Beautiful</source>
        <translation>Kaunis</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Ääni</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Stereo</translation>
    </message>
    <message>
        <source>Quadraphonic (2 front, 2 rear)</source>
        <translation>Nelikanavainen (2 edessä, 2 takana)</translation>
    </message>
    <message>
        <source>5.1 Surround</source>
        <translation>5.1-tilaääni</translation>
    </message>
    <message>
        <source>7.1 Surround</source>
        <translation>7.1-tilaääni</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Mikrofoni</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Ohjaus</translation>
    </message>
    <message>
        <source>Window Mode</source>
        <translation>Ikkunatila</translation>
    </message>
    <message>
        <source>Fullscreen</source>
        <translation>Koko näyttö</translation>
    </message>
    <message>
        <source>Windowed</source>
        <translation>Ikkuna</translation>
    </message>
    <message>
        <source>Game Shortcuts</source>
        <translation>Pelien pikakuvakkeet</translation>
    </message>
    <message>
        <source>Launch Mode</source>
        <translation>Käynnistystila</translation>
    </message>
    <message>
        <source>Lounge View</source>
        <translation>Olohuonenäkymä</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>Työpöytä</translation>
    </message>
    <message>
        <source>Bandwidth Limit</source>
        <translation>Kaistanleveyden raja</translation>
    </message>
    <message>
        <source>Automatic (recommended)</source>
        <translation>Automaattinen (suositus)</translation>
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
        <translation>Rajoittamaton</translation>
    </message>
    <message>
        <source>Framerate Limit</source>
        <translation>Kuvataajuuden raja</translation>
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
        <translation>Resoluution raja</translation>
    </message>
    <message>
        <source>Performance Overlay</source>
        <translation>Suorituskyvyn peittokuva</translation>
    </message>
    <message>
        <source>Show Icons</source>
        <translation>Näytä kuvakkeet</translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation>Näytä tiedot</translation>
    </message>
    <message>
        <source>Controller Overlay</source>
        <translation>Ohjaimen peittokuva</translation>
    </message>
    <message>
        <source>Default Button</source>
        <translation>Oletuspainike</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Start-painike</translation>
    </message>
    <message>
        <source>Back Button</source>
        <translation>Takaisin-painike</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Guide-painike</translation>
    </message>
    <message>
        <source>Y Button</source>
        <translation>Y-painike</translation>
    </message>
    <message>
        <source>Hardware Decoding</source>
        <translation>Laitteistodekoodaus</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>Ei käytettävissä</translation>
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
        <translation>Pienen viiveen verkko</translation>
    </message>
    <message>
        <source>Audio Buffer Size</source>
        <translation>Äänipuskurin koko</translation>
    </message>
    <message>
        <source>Unspecified</source>
        <translation>Ei määritetty</translation>
    </message>
    <message>
        <source>Automatic (20 ms)</source>
        <translation>Automaattinen (20 ms)</translation>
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
        <translation>Pakkaamaton ääni</translation>
    </message>
    <message>
        <source>Automatic (enabled)</source>
        <translation>Automaattinen (päällä)</translation>
    </message>
    <message>
        <source>My Devices</source>
        <translation>Omat laitteet</translation>
    </message>
    <message>
        <source>All Devices</source>
        <translation>Kaikki laitteet</translation>
    </message>
    <message>
        <source>Allow Direct Connection</source>
        <translation>Salli suora yhteys</translation>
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
        <translation>Vaihda beetaversioon</translation>
    </message>
    <message>
        <source>Switch to public build</source>
        <translation>Vaihda julkiseen versioon</translation>
    </message>
    <message>
        <source>Send feedback to %1</source>
        <translation>Lähetä palautetta osoitteeseen %1</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Tuki</translation>
    </message>
    <message>
        <source>Improving Wireless</source>
        <translation>Langattoman yhteyden parantaminen</translation>
    </message>
    <message>
        <source>Troubleshooting</source>
        <translation>Vianmääritys</translation>
    </message>
    <message>
        <source>Community</source>
        <translation>Yhteisö</translation>
    </message>
    <message>
        <source>Troubleshoot your device and connect with Kelvo Link users:
%1
</source>
        <translation>Ratkaise laitteesi ongelmia ja ole yhteydessä muihin Kelvo Linkin käyttäjiin:
%1
</translation>
    </message>
    <message>
        <source>Or, simply scan this QR code below with your mobile device:</source>
        <translation>Tai skannaa alla oleva QR-koodi mobiililaitteellasi:</translation>
    </message>
    <message>
        <source>Kelvo Link version %1</source>
        <translation>Kelvo Link, versio %1</translation>
    </message>
    <message>
        <source>No support site set</source>
        <translation>Tukisivustoa ei ole asetettu</translation>
    </message>
    <message>
        <source>This link has no address yet. Name the support site as %1 in %2.</source>
        <translation>Tällä linkillä ei ole vielä osoitetta. Anna tukisivusto asetuksena %1 tiedostossa %2.</translation>
    </message>
</context>
<context>
    <name>CPanelVirtualHere</name>
    <message>
        <source>VirtualHere Settings</source>
        <translation>VirtualHere-asetukset</translation>
    </message>
    <message>
        <source>USB devices such as racing wheels and joysticks can be shared directly with the remote computer using the third party product VirtualHere, available for purchase in the Kelvo Store.</source>
        <translation>USB-laitteita, kuten rattiohjaimia ja ohjaussauvoja, voi jakaa suoraan etätietokoneelle kolmannen osapuolen VirtualHere-tuotteella, jonka voi ostaa Kelvo Storesta.</translation>
    </message>
    <message>
        <source>There are no USB devices plugged in.</source>
        <translation>USB-laitteita ei ole liitetty.</translation>
    </message>
    <message>
        <source>Ignored</source>
        <translation>Ohitettu</translation>
    </message>
    <message>
        <source>Shared</source>
        <translation>Jaettu</translation>
    </message>
</context>
<context>
    <name>CPanelWelcome</name>
    <message>
        <source>Welcome to Kelvo Link</source>
        <translation>Tervetuloa Kelvo Linkiin</translation>
    </message>
    <message>
        <source>Stream games from your computer with Kelvo.</source>
        <translation>Suoratoista pelejä tietokoneeltasi Kelvolla.</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>Aloita</translation>
    </message>
</context>
<context>
    <name>CPresetWidget</name>
    <message>
        <source>Default</source>
        <translation>Oletus</translation>
    </message>
    <message>
        <source>Enhanced 1080p</source>
        <translation>Parannettu 1080p</translation>
    </message>
    <message>
        <source>Enhanced 4K</source>
        <translation>Parannettu 4K</translation>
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
        <translation>Kosketusohjain</translation>
    </message>
</context>
</TS>
