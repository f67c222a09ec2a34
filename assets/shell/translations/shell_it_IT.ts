<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="it_IT" sourcelanguage="en_US">
<context>
    <name>CHostEntry</name>
    <message>
        <source>Done</source>
        <translation>Fine</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
</context>
<context>
    <name>CPINEntry</name>
    <message>
        <source>Done</source>
        <translation>Fine</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
</context>
<context>
    <name>CPanelComputers</name>
    <message>
        <source>Scanning for Computers</source>
        <translation>Ricerca di computer</translation>
    </message>
    <message>
        <source>Scanning for computers running Kelvo...</source>
        <translation>Ricerca di computer su cui è in esecuzione Kelvo…</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Salta</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Test di rete</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>Cerca di nuovo</translation>
    </message>
    <message>
        <source>Other Computer</source>
        <translation>Altro computer</translation>
    </message>
    <message>
        <source>Connect to Computer</source>
        <translation>Connettiti a un computer</translation>
    </message>
    <message>
        <source>Computer Settings</source>
        <translation>Impostazioni computer</translation>
    </message>
    <message>
        <source>Select a computer</source>
        <translation>Seleziona un computer</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.

Visit %1 for help.</source>
        <translation>Non è stato trovato alcun computer su cui è in esecuzione Kelvo. Usa il pulsante &quot;Altro computer&quot; per associare il tuo computer.

Visita %1 per ricevere assistenza.</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Associazione</translation>
    </message>
    <message>
        <source>Connecting to Kelvo...</source>
        <translation>Connessione a Kelvo…</translation>
    </message>
    <message>
        <source>Waiting for PIN...</source>
        <translation>In attesa del PIN…</translation>
    </message>
    <message>
        <source>1. Go to Kelvo and click Kelvo &gt; Settings &gt; Farcast
2. Click on Pair Kelvo Link
3. Enter this PIN to continue</source>
        <translation>1. In Kelvo, fai clic su Kelvo &gt; Impostazioni &gt; Farcast
2. Fai clic su &quot;Associa Kelvo Link&quot;
3. Inserisci questo PIN per continuare</translation>
    </message>
    <message>
        <source>Can&apos;t pair with Kelvo</source>
        <translation>Impossibile associare Kelvo</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Suggerimento:</translation>
    </message>
    <message>
        <source>To use the Kelvo Link app, this device needs to be paired with a computer running Kelvo.</source>
        <translation>Per usare l&apos;app Kelvo Link, questo dispositivo deve essere associato a un computer su cui è in esecuzione Kelvo.</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Autorizzazione negata</translation>
    </message>
    <message>
        <source>Remote Kelvo client is not logged in</source>
        <translation>Il client Kelvo remoto non ha eseguito l&apos;accesso</translation>
    </message>
    <message>
        <source>Remote Kelvo client is offline</source>
        <translation>Il client Kelvo remoto è offline</translation>
    </message>
    <message>
        <source>Remote Kelvo client is currently authorizing another device</source>
        <translation>Il client Kelvo remoto sta autorizzando un altro dispositivo</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Tempo per l&apos;autorizzazione scaduto</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to Kelvo servers</source>
        <translation>Impossibile connettersi ai server di Kelvo</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Errore sconosciuto</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.</source>
        <translation>Non è stato trovato alcun computer su cui è in esecuzione Kelvo. Usa il pulsante &quot;Altro computer&quot; per associare il tuo computer.</translation>
    </message>
</context>
<context>
    <name>CPanelConnect</name>
    <message>
        <source>Connect</source>
        <translation>Connetti</translation>
    </message>
    <message>
        <source>Enter a numeric PIN to connect to the remote computer</source>
        <translation>Inserisci un PIN numerico per connetterti al computer remoto</translation>
    </message>
    <message>
        <source>To update security code: Kelvo &gt; Settings &gt; Farcast &gt; Set PIN</source>
        <translation>Per cambiare il codice di sicurezza: Kelvo &gt; Impostazioni &gt; Farcast &gt; Imposta PIN</translation>
    </message>
    <message>
        <source>Can&apos;t connect to %1</source>
        <translation>Impossibile connettersi a %1</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Connessione…</translation>
    </message>
    <message>
        <source>Connecting to %1</source>
        <translation>Connessione a %1</translation>
    </message>
    <message>
        <source>Updating game...</source>
        <translation>Aggiornamento del gioco…</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Associazione</translation>
    </message>
    <message>
        <source>Enter the following code into Kelvo running on %1.</source>
        <translation>Inserisci il codice seguente in Kelvo su %1.</translation>
    </message>
    <message>
        <source>Testing Network</source>
        <translation>Test della rete</translation>
    </message>
    <message>
        <source>Testing connection to %1 at %2 Mb/s</source>
        <translation>Test della connessione a %1 a %2 Mbit/s</translation>
    </message>
    <message>
        <source>Network Test Failed</source>
        <translation>Test di rete non riuscito</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to %1 on port %2</source>
        <translation>Impossibile connettersi a %1 sulla porta %2</translation>
    </message>
    <message>
        <source>Network Test Complete</source>
        <translation>Test di rete completato</translation>
    </message>
    <message>
        <source>Your network may have trouble streaming. Would you like to optimize your streaming settings for low bandwidth?

You can customize your settings anytime.</source>
        <translation>La tua rete potrebbe avere problemi con lo streaming. Vuoi ottimizzare le impostazioni di streaming per una larghezza di banda ridotta?

Puoi personalizzare le impostazioni in qualsiasi momento.</translation>
    </message>
    <message>
        <source>Your network is great for streaming. Would you like to optimize your streaming settings for high quality?

You can customize your settings anytime.</source>
        <translation>La tua rete è ottima per lo streaming. Vuoi ottimizzare le impostazioni di streaming per un&apos;alta qualità?

Puoi personalizzare le impostazioni in qualsiasi momento.</translation>
    </message>
    <message>
        <source>Streaming bandwidth test successful up to %1 Mb/s</source>
        <translation>Test della larghezza di banda riuscito fino a %1 Mbit/s</translation>
    </message>
    <message>
        <source>Your network looks like it will work well with Kelvo Link.</source>
        <translation>La tua rete dovrebbe funzionare bene con Kelvo Link.</translation>
    </message>
    <message>
        <source>Your network may have some quality issues but looks like it will work streaming casual games.</source>
        <translation>La tua rete potrebbe avere alcuni problemi di qualità, ma dovrebbe bastare per lo streaming di giochi casual.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please use a wired network for the best experience.</source>
        <translation>La tua rete potrebbe non funzionare bene con Kelvo Link. Usa una rete cablata per un&apos;esperienza ottimale.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please make sure you&apos;re using a 5 GHz network and are close to the wireless router.</source>
        <translation>La tua rete potrebbe non funzionare bene con Kelvo Link. Assicurati di usare una rete a 5 GHz e di essere vicino al router wireless.</translation>
    </message>
    <message>
        <source>(%1% frame loss, %2ms network variance)</source>
        <translation>(%1% di fotogrammi persi, variazione di rete di %2 ms)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annulla</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Autorizzazione negata</translation>
    </message>
    <message>
        <source>Kelvo client is not logged in</source>
        <translation>Il client Kelvo non ha eseguito l&apos;accesso</translation>
    </message>
    <message>
        <source>Kelvo client is offline</source>
        <translation>Il client Kelvo è offline</translation>
    </message>
    <message>
        <source>Kelvo client is currently authorizing another device</source>
        <translation>Il client Kelvo sta autorizzando un altro dispositivo</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Tempo per l&apos;autorizzazione scaduto</translation>
    </message>
    <message>
        <source>Streaming canceled on the remote computer</source>
        <translation>Streaming annullato sul computer remoto</translation>
    </message>
    <message>
        <source>Streaming is disabled in the settings on the remote computer</source>
        <translation>Lo streaming è disattivato nelle impostazioni del computer remoto</translation>
    </message>
    <message>
        <source>Streaming requires additional driver installation.

Please follow the Kelvo prompts on the remote computer.</source>
        <translation>Lo streaming richiede l&apos;installazione di driver aggiuntivi.

Segui le istruzioni di Kelvo sul computer remoto.</translation>
    </message>
    <message>
        <source>The screen is locked on the remote computer</source>
        <translation>Lo schermo del computer remoto è bloccato</translation>
    </message>
    <message>
        <source>Kelvo client is currently broadcasting a video stream</source>
        <translation>Il client Kelvo sta trasmettendo un flusso video</translation>
    </message>
    <message>
        <source>Kelvo client is currently in VR mode</source>
        <translation>Il client Kelvo è in modalità VR</translation>
    </message>
    <message>
        <source>Kelvo Link Anywhere is not currently available</source>
        <translation>Kelvo Link Anywhere non è al momento disponibile</translation>
    </message>
    <message>
        <source>Couldn&apos;t start streaming on the remote computer</source>
        <translation>Impossibile avviare lo streaming sul computer remoto</translation>
    </message>
    <message>
        <source>Quick launch isn&apos;t possible.

Start streaming normally and then launch the game from Kelvo.</source>
        <translation>L&apos;avvio rapido non è possibile.

Avvia lo streaming normalmente e poi avvia il gioco da Kelvo.</translation>
    </message>
    <message>
        <source>Please make sure it is turned on and Kelvo is running.</source>
        <translation>Assicurati che sia acceso e che Kelvo sia in esecuzione.</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Errore sconosciuto</translation>
    </message>
    <message>
        <source>Bummer...</source>
        <translation>Peccato…</translation>
    </message>
    <message>
        <source>Oh snap!</source>
        <translation>Ops!</translation>
    </message>
    <message>
        <source>Darn...</source>
        <translation>Accidenti…</translation>
    </message>
    <message>
        <source>Okay...</source>
        <translation>Insomma…</translation>
    </message>
    <message>
        <source>Hmm...</source>
        <translation>Mmm…</translation>
    </message>
    <message>
        <source>Not bad...</source>
        <translation>Niente male…</translation>
    </message>
    <message>
        <source>Fantastic!</source>
        <translation>Fantastico!</translation>
    </message>
    <message>
        <source>Awesome!</source>
        <translation>Eccezionale!</translation>
    </message>
    <message>
        <source>Great!</source>
        <translation>Ottimo!</translation>
    </message>
    <message>
        <source>The session key file could not be written to %1.</source>
        <translation>Impossibile scrivere il file della chiave di sessione in %1.</translation>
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
        <translation>Croce</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>Cerchio</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Square</source>
        <translation>Quadrato</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Triangle</source>
        <translation>Triangolo</translation>
    </message>
    <message>
        <source>Back or Menu Button</source>
        <translation>Tasto Indietro o Menu</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Tasto Guida</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Tasto Start</translation>
    </message>
    <message>
        <source>Left Thumbstick Button</source>
        <translation>Tasto levetta sinistra</translation>
    </message>
    <message>
        <source>Right Thumbstick Button</source>
        <translation>Tasto levetta destra</translation>
    </message>
    <message>
        <source>Left Shoulder Button</source>
        <translation>Tasto dorsale sinistro</translation>
    </message>
    <message>
        <source>Right Shoulder Button</source>
        <translation>Tasto dorsale destro</translation>
    </message>
    <message>
        <source>D-Pad (Up)</source>
        <translation>Croce direzionale (su)</translation>
    </message>
    <message>
        <source>D-Pad (Down)</source>
        <translation>Croce direzionale (giù)</translation>
    </message>
    <message>
        <source>D-Pad (Left)</source>
        <translation>Croce direzionale (sinistra)</translation>
    </message>
    <message>
        <source>D-Pad (Right)</source>
        <translation>Croce direzionale (destra)</translation>
    </message>
    <message>
        <source>Extra Button</source>
        <translation>Tasto aggiuntivo</translation>
    </message>
    <message>
        <source>Primary Right Paddle</source>
        <translation>Paletta destra principale</translation>
    </message>
    <message>
        <source>Primary Left Paddle</source>
        <translation>Paletta sinistra principale</translation>
    </message>
    <message>
        <source>Secondary Right Paddle</source>
        <translation>Paletta destra secondaria</translation>
    </message>
    <message>
        <source>Secondary Left Paddle</source>
        <translation>Paletta sinistra secondaria</translation>
    </message>
    <message>
        <source>Left Thumbstick (Left)</source>
        <translation>Levetta sinistra (sinistra)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Right)</source>
        <translation>Levetta sinistra (destra)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Up)</source>
        <translation>Levetta sinistra (su)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Down)</source>
        <translation>Levetta sinistra (giù)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Left)</source>
        <translation>Levetta destra (sinistra)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Right)</source>
        <translation>Levetta destra (destra)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Up)</source>
        <translation>Levetta destra (su)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Down)</source>
        <translation>Levetta destra (giù)</translation>
    </message>
    <message>
        <source>Left Trigger</source>
        <translation>Grilletto sinistro</translation>
    </message>
    <message>
        <source>Right Trigger</source>
        <translation>Grilletto destro</translation>
    </message>
    <message>
        <source>Controller Settings</source>
        <translation>Impostazioni controller</translation>
    </message>
    <message>
        <source>Select a controller</source>
        <translation>Seleziona un controller</translation>
    </message>
    <message>
        <source>No controllers connected</source>
        <translation>Nessun controller connesso</translation>
    </message>
    <message>
        <source>Pair Controller</source>
        <translation>Associa controller</translation>
    </message>
    <message>
        <source>Test Controller</source>
        <translation>Prova controller</translation>
    </message>
    <message>
        <source>Setup Controller</source>
        <translation>Configura controller</translation>
    </message>
    <message>
        <source>Pair a Kelvo Controller</source>
        <translation>Associa un Kelvo Controller</translation>
    </message>
    <message>
        <source>Pair other controllers</source>
        <translation>Associa altri controller</translation>
    </message>
    <message>
        <source>Pair Kelvo Controller</source>
        <translation>Associa Kelvo Controller</translation>
    </message>
    <message>
        <source>To pair via Bluetooth, turn off your Kelvo Controller by pressing and holding the Kelvo button.</source>
        <translation>Per associarlo tramite Bluetooth, spegni il Kelvo Controller tenendo premuto il tasto Kelvo.</translation>
    </message>
    <message>
        <source>Then turn it on while holding the Kelvo + B + R1 buttons for about 4 seconds until the controller chimes. The LED will rapidly blink with double blue pulses to indicate it is ready to pair.</source>
        <translation>Poi riaccendilo tenendo premuti i tasti Kelvo + B + R1 per circa 4 secondi, finché il controller non emette un suono. Il LED lampeggerà rapidamente con doppi impulsi blu per indicare che è pronto per l&apos;associazione.</translation>
    </message>
    <message>
        <source>Go to your device&apos;s Bluetooth settings and find the Kelvo Controller. It will identify itself as &apos;Kelvo Ctrl (BT) FXA...&apos;</source>
        <translation>Apri le impostazioni Bluetooth del dispositivo e cerca il Kelvo Controller. Comparirà come &apos;Kelvo Ctrl (BT) FXA...&apos;</translation>
    </message>
    <message>
        <source>Pair Game Controller</source>
        <translation>Associa controller di gioco</translation>
    </message>
    <message>
        <source>Please refer to your controller&apos;s instructions to learn how to pair it with your device.</source>
        <translation>Consulta le istruzioni del controller per sapere come associarlo al tuo dispositivo.</translation>
    </message>
    <message>
        <source>This may include putting your controller into pairing mode, going to your device&apos;s Bluetooth settings, and connecting to the controller.</source>
        <translation>Di solito occorre mettere il controller in modalità di associazione, aprire le impostazioni Bluetooth del dispositivo e connettersi al controller.</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Suggerimento:</translation>
    </message>
    <message>
        <source>The Kelvo Link app works with Kelvo Controllers as well as any other Bluetooth gamepad that is compatible with your device.</source>
        <translation>L&apos;app Kelvo Link funziona con i Kelvo Controller e con qualsiasi altro gamepad Bluetooth compatibile con il tuo dispositivo.</translation>
    </message>
    <message>
        <source>Controllers reset</source>
        <translation>Controller ripristinati</translation>
    </message>
    <message>
        <source>Controller mappings have been reset to default.</source>
        <translation>Le mappature dei controller sono state ripristinate ai valori predefiniti.</translation>
    </message>
    <message>
        <source>Test mapping for %1</source>
        <translation>Prova la mappatura di %1</translation>
    </message>
    <message>
        <source>Setup mapping for %1</source>
        <translation>Configura la mappatura di %1</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Salta</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Indietro</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Ricomincia</translation>
    </message>
    <message>
        <source>Currently binding: %1</source>
        <translation>Assegnazione in corso: %1</translation>
    </message>
    <message>
        <source>Press %1 twice to end the test</source>
        <translation>Premi due volte %1 per terminare il test</translation>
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
        <translation>Annulla</translation>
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
        <translation>Gioca in streaming dal tuo computer con Kelvo.</translation>
    </message>
    <message>
        <source>Start Playing</source>
        <translation>Inizia a giocare</translation>
    </message>
    <message>
        <source>Warning: Unsupported Device</source>
        <translation>Attenzione: dispositivo non supportato</translation>
    </message>
    <message>
        <source>This device (%1) doesn&apos;t have the network performance to stream Kelvo games.</source>
        <translation>Questo dispositivo (%1) non ha le prestazioni di rete necessarie per lo streaming dei giochi Kelvo.</translation>
    </message>
    <message>
        <source>Warning: Unknown Device</source>
        <translation>Attenzione: dispositivo sconosciuto</translation>
    </message>
    <message>
        <source>Kelvo Link performance hasn&apos;t been verified on this device (%1), so it may not perform well.</source>
        <translation>Le prestazioni di Kelvo Link non sono state verificate su questo dispositivo (%1), quindi potrebbe non funzionare bene.</translation>
    </message>
    <message>
        <source>Checking...</source>
        <translation>Verifica in corso…</translation>
    </message>
    <message>
        <source>No Controller Detected</source>
        <translation>Nessun controller rilevato</translation>
    </message>
    <message>
        <source>Network Test Ready</source>
        <translation>Test di rete disponibile</translation>
    </message>
    <message>
        <source>Unsupported</source>
        <translation>Non supportato</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Disattivato</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>Bloccato</translation>
    </message>
    <message>
        <source>VR Mode</source>
        <translation>Modalità VR</translation>
    </message>
    <message>
        <source>Farcast active</source>
        <translation>Farcast attivo</translation>
    </message>
    <message>
        <source>Game in progress</source>
        <translation>Partita in corso</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>Non disponibile</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>Kelvo Unavailable</source>
        <translation>Kelvo non disponibile</translation>
    </message>
    <message>
        <source>Slow Connection</source>
        <translation>Connessione lenta</translation>
    </message>
    <message>
        <source>Fair Connection</source>
        <translation>Connessione discreta</translation>
    </message>
    <message>
        <source>Good Connection</source>
        <translation>Connessione buona</translation>
    </message>
    <message>
        <source>No computer selected</source>
        <translation>Nessun computer selezionato</translation>
    </message>
    <message>
        <source>Network test not run</source>
        <translation>Test di rete non eseguito</translation>
    </message>
    <message>
        <source>This device&apos;s id could not be read, so it has a new one. Every computer it was paired with must be paired again.</source>
        <translation>Non è stato possibile leggere l&apos;ID di questo dispositivo, quindi ne ha uno nuovo. Ogni computer a cui era associato deve essere associato di nuovo.</translation>
    </message>
    <message>
        <source>The old file is kept as %1.</source>
        <translation>Il vecchio file è conservato come %1.</translation>
    </message>
    <message>
        <source>Pairing Needed Again</source>
        <translation>Nuova associazione necessaria</translation>
    </message>
</context>
<context>
    <name>CPanelPlaceholder</name>
    <message>
        <source>Panel %1</source>
        <translation>Pannello %1</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>Inizia</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Indietro</translation>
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
        <translation>Impostazioni</translation>
    </message>
</context>
<context>
    <name>CPanelStreaming</name>
    <message>
        <source>Streaming Settings</source>
        <translation>Impostazioni streaming</translation>
    </message>
    <message>
        <source>Customize</source>
        <translation>Personalizza</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Test di rete</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Annulla modifiche</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Suggerimento:</translation>
    </message>
    <message>
        <source>Fast optimizes for low latency and high framerate over visual quality and is useful for fast paced games.

Beautiful optimizes for visual quality over responsiveness and is useful for casual games.

Balanced tries to maintain good visual quality while keeping high framerate and low latency.

You can adjust these settings while streaming by going to the Kelvo Farcast settings or opening the Kelvo game overlay.</source>
        <translation>&quot;Veloce&quot; privilegia bassa latenza e frequenza dei fotogrammi elevata rispetto alla qualità visiva ed è adatto ai giochi frenetici.

&quot;Bello&quot; privilegia la qualità visiva rispetto alla reattività ed è adatto ai giochi casual.

&quot;Bilanciato&quot; cerca di mantenere una buona qualità visiva con frequenza dei fotogrammi elevata e bassa latenza.

Puoi modificare queste impostazioni durante lo streaming nelle impostazioni Farcast di Kelvo o aprendo l&apos;overlay di gioco di Kelvo.</translation>
    </message>
    <message>
        <source>Microphone unavailable</source>
        <translation>Microfono non disponibile</translation>
    </message>
    <message>
        <source>The microphone isn&apos;t available, disabling microphone streaming.</source>
        <translation>Il microfono non è disponibile: lo streaming del microfono viene disattivato.</translation>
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
        <translation>Automatica (%1x%2)</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Disattivato</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Attivato</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Fast</source>
        <translation>Veloce</translation>
    </message>
    <message>
        <source>Balanced</source>
        <translation>Bilanciato</translation>
    </message>
    <message>
        <source>Beautiful</source>
        <translation>Bello</translation>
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
        <translation>Quadrifonico (2 anteriori, 2 posteriori)</translation>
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
        <translation>Microfono</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Comandi</translation>
    </message>
    <message>
        <source>Window Mode</source>
        <translation>Modalità finestra</translation>
    </message>
    <message>
        <source>Fullscreen</source>
        <translation>Schermo intero</translation>
    </message>
    <message>
        <source>Windowed</source>
        <translation>Finestra</translation>
    </message>
    <message>
        <source>Game Shortcuts</source>
        <translation>Collegamenti ai giochi</translation>
    </message>
    <message>
        <source>Launch Mode</source>
        <translation>Modalità di avvio</translation>
    </message>
    <message>
        <source>Lounge View</source>
        <translation>Vista salotto</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>Desktop</translation>
    </message>
    <message>
        <source>Bandwidth Limit</source>
        <translation>Limite di larghezza di banda</translation>
    </message>
    <message>
        <source>Automatic (recommended)</source>
        <translation>Automatico (consigliato)</translation>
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
        <translation>Illimitato</translation>
    </message>
    <message>
        <source>Framerate Limit</source>
        <translation>Limite fotogrammi</translation>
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
        <translation>Limite di risoluzione</translation>
    </message>
    <message>
        <source>Performance Overlay</source>
        <translation>Overlay prestazioni</translation>
    </message>
    <message>
        <source>Show Icons</source>
        <translation>Mostra icone</translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation>Mostra dettagli</translation>
    </message>
    <message>
        <source>Controller Overlay</source>
        <translation>Overlay controller</translation>
    </message>
    <message>
        <source>Default Button</source>
        <translation>Tasto predefinito</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Tasto Start</translation>
    </message>
    <message>
        <source>Back Button</source>
        <translation>Tasto Indietro</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Tasto Guida</translation>
    </message>
    <message>
        <source>Y Button</source>
        <translation>Tasto Y</translation>
    </message>
    <message>
        <source>Hardware Decoding</source>
        <translation>Decodifica hardware</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>Non disponibile</translation>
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
        <translation>Rete a bassa latenza</translation>
    </message>
    <message>
        <source>Audio Buffer Size</source>
        <translation>Dimensione buffer audio</translation>
    </message>
    <message>
        <source>Unspecified</source>
        <translation>Non specificata</translation>
    </message>
    <message>
        <source>Automatic (20 ms)</source>
        <translation>Automatica (20 ms)</translation>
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
        <translation>Audio non compresso</translation>
    </message>
    <message>
        <source>Automatic (enabled)</source>
        <translation>Automatico (attivato)</translation>
    </message>
    <message>
        <source>My Devices</source>
        <translation>I miei dispositivi</translation>
    </message>
    <message>
        <source>All Devices</source>
        <translation>Tutti i dispositivi</translation>
    </message>
    <message>
        <source>Allow Direct Connection</source>
        <translation>Consenti connessione diretta</translation>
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
        <translation>Passa alla versione beta</translation>
    </message>
    <message>
        <source>Switch to public build</source>
        <translation>Passa alla versione pubblica</translation>
    </message>
    <message>
        <source>Send feedback to %1</source>
        <translation>Invia commenti a %1</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Assistenza</translation>
    </message>
    <message>
        <source>Improving Wireless</source>
        <translation>Migliorare la rete wireless</translation>
    </message>
    <message>
        <source>Troubleshooting</source>
        <translation>Risoluzione dei problemi</translation>
    </message>
    <message>
        <source>Community</source>
        <translation>Comunità</translation>
    </message>
    <message>
        <source>Troubleshoot your device and connect with Kelvo Link users:
%1
</source>
        <translation>Risolvi i problemi del tuo dispositivo e mettiti in contatto con altri utenti di Kelvo Link:
%1
</translation>
    </message>
    <message>
        <source>Or, simply scan this QR code below with your mobile device:</source>
        <translation>Oppure inquadra il codice QR qui sotto con il tuo dispositivo mobile:</translation>
    </message>
    <message>
        <source>Kelvo Link version %1</source>
        <translation>Kelvo Link versione %1</translation>
    </message>
    <message>
        <source>No support site set</source>
        <translation>Nessun sito di assistenza impostato</translation>
    </message>
    <message>
        <source>This link has no address yet. Name the support site as %1 in %2.</source>
        <translation>Questo link non ha ancora un indirizzo. Indica il sito di assistenza come %1 in %2.</translation>
    </message>
</context>
<context>
    <name>CPanelVirtualHere</name>
    <message>
        <source>VirtualHere Settings</source>
        <translation>Impostazioni VirtualHere</translation>
    </message>
    <message>
        <source>USB devices such as racing wheels and joysticks can be shared directly with the remote computer using the third party product VirtualHere, available for purchase in the Kelvo Store.</source>
        <translation>I dispositivi USB come volanti e joystick possono essere condivisi direttamente con il computer remoto tramite VirtualHere, un prodotto di terze parti acquistabile nel Kelvo Store.</translation>
    </message>
    <message>
        <source>There are no USB devices plugged in.</source>
        <translation>Nessun dispositivo USB collegato.</translation>
    </message>
    <message>
        <source>Ignored</source>
        <translation>Ignorato</translation>
    </message>
    <message>
        <source>Shared</source>
        <translation>Condiviso</translation>
    </message>
</context>
<context>
    <name>CPanelWelcome</name>
    <message>
        <source>Welcome to Kelvo Link</source>
        <translation>Benvenuto in Kelvo Link</translation>
    </message>
    <message>
        <source>Stream games from your computer with Kelvo.</source>
        <translation>Gioca in streaming dal tuo computer con Kelvo.</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>Inizia</translation>
    </message>
</context>
<context>
    <name>CPresetWidget</name>
    <message>
        <source>Default</source>
        <translation>Predefinito</translation>
    </message>
    <message>
        <source>Enhanced 1080p</source>
        <translation>1080p migliorato</translation>
    </message>
    <message>
        <source>Enhanced 4K</source>
        <translation>4K migliorato</translation>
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
        <translation>Controller touch</translation>
    </message>
</context>
</TS>
