<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="fr_FR" sourcelanguage="en_US">
<context>
    <name>CHostEntry</name>
    <message>
        <source>Done</source>
        <translation>Terminé</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>CPINEntry</name>
    <message>
        <source>Done</source>
        <translation>Terminé</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
</context>
<context>
    <name>CPanelComputers</name>
    <message>
        <source>Scanning for Computers</source>
        <translation>Recherche d&apos;ordinateurs</translation>
    </message>
    <message>
        <source>Scanning for computers running Kelvo...</source>
        <translation>Recherche d&apos;ordinateurs exécutant Kelvo…</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Passer</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Test réseau</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>Relancer la recherche</translation>
    </message>
    <message>
        <source>Other Computer</source>
        <translation>Autre ordinateur</translation>
    </message>
    <message>
        <source>Connect to Computer</source>
        <translation>Se connecter à un ordinateur</translation>
    </message>
    <message>
        <source>Computer Settings</source>
        <translation>Paramètres de l&apos;ordinateur</translation>
    </message>
    <message>
        <source>Select a computer</source>
        <translation>Sélectionnez un ordinateur</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.

Visit %1 for help.</source>
        <translation>Aucun ordinateur exécutant Kelvo n&apos;a été trouvé. Utilisez le bouton « Autre ordinateur » pour associer votre ordinateur.

Consultez %1 pour obtenir de l&apos;aide.</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Association</translation>
    </message>
    <message>
        <source>Connecting to Kelvo...</source>
        <translation>Connexion à Kelvo…</translation>
    </message>
    <message>
        <source>Waiting for PIN...</source>
        <translation>En attente du code PIN…</translation>
    </message>
    <message>
        <source>1. Go to Kelvo and click Kelvo &gt; Settings &gt; Farcast
2. Click on Pair Kelvo Link
3. Enter this PIN to continue</source>
        <translation>1. Dans Kelvo, cliquez sur Kelvo &gt; Paramètres &gt; Farcast
2. Cliquez sur « Associer Kelvo Link »
3. Saisissez ce code PIN pour continuer</translation>
    </message>
    <message>
        <source>Can&apos;t pair with Kelvo</source>
        <translation>Impossible de s&apos;associer à Kelvo</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Astuce :</translation>
    </message>
    <message>
        <source>To use the Kelvo Link app, this device needs to be paired with a computer running Kelvo.</source>
        <translation>Pour utiliser l&apos;application Kelvo Link, cet appareil doit être associé à un ordinateur exécutant Kelvo.</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Autorisation refusée</translation>
    </message>
    <message>
        <source>Remote Kelvo client is not logged in</source>
        <translation>Le client Kelvo distant n&apos;est pas connecté à un compte</translation>
    </message>
    <message>
        <source>Remote Kelvo client is offline</source>
        <translation>Le client Kelvo distant est hors ligne</translation>
    </message>
    <message>
        <source>Remote Kelvo client is currently authorizing another device</source>
        <translation>Le client Kelvo distant est en train d&apos;autoriser un autre appareil</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Le délai d&apos;autorisation a expiré</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to Kelvo servers</source>
        <translation>Impossible de se connecter aux serveurs Kelvo</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Erreur inconnue</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.</source>
        <translation>Aucun ordinateur exécutant Kelvo n&apos;a été trouvé. Utilisez le bouton « Autre ordinateur » pour associer votre ordinateur.</translation>
    </message>
</context>
<context>
    <name>CPanelConnect</name>
    <message>
        <source>Connect</source>
        <translation>Se connecter</translation>
    </message>
    <message>
        <source>Enter a numeric PIN to connect to the remote computer</source>
        <translation>Saisissez un code PIN numérique pour vous connecter à l&apos;ordinateur distant</translation>
    </message>
    <message>
        <source>To update security code: Kelvo &gt; Settings &gt; Farcast &gt; Set PIN</source>
        <translation>Pour modifier le code de sécurité : Kelvo &gt; Paramètres &gt; Farcast &gt; Définir le code PIN</translation>
    </message>
    <message>
        <source>Can&apos;t connect to %1</source>
        <translation>Impossible de se connecter à %1</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Connexion…</translation>
    </message>
    <message>
        <source>Connecting to %1</source>
        <translation>Connexion à %1</translation>
    </message>
    <message>
        <source>Updating game...</source>
        <translation>Mise à jour du jeu…</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Association</translation>
    </message>
    <message>
        <source>Enter the following code into Kelvo running on %1.</source>
        <translation>Saisissez le code suivant dans Kelvo sur %1.</translation>
    </message>
    <message>
        <source>Testing Network</source>
        <translation>Test du réseau</translation>
    </message>
    <message>
        <source>Testing connection to %1 at %2 Mb/s</source>
        <translation>Test de la connexion à %1 à %2 Mbit/s</translation>
    </message>
    <message>
        <source>Network Test Failed</source>
        <translation>Échec du test réseau</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to %1 on port %2</source>
        <translation>Impossible de se connecter à %1 sur le port %2</translation>
    </message>
    <message>
        <source>Network Test Complete</source>
        <translation>Test réseau terminé</translation>
    </message>
    <message>
        <source>Your network may have trouble streaming. Would you like to optimize your streaming settings for low bandwidth?

You can customize your settings anytime.</source>
        <translation>Votre réseau risque d&apos;avoir des difficultés pour le streaming. Voulez-vous optimiser vos paramètres de streaming pour une faible bande passante ?

Vous pouvez modifier vos paramètres à tout moment.</translation>
    </message>
    <message>
        <source>Your network is great for streaming. Would you like to optimize your streaming settings for high quality?

You can customize your settings anytime.</source>
        <translation>Votre réseau est excellent pour le streaming. Voulez-vous optimiser vos paramètres de streaming pour une haute qualité ?

Vous pouvez modifier vos paramètres à tout moment.</translation>
    </message>
    <message>
        <source>Streaming bandwidth test successful up to %1 Mb/s</source>
        <translation>Test de bande passante réussi jusqu&apos;à %1 Mbit/s</translation>
    </message>
    <message>
        <source>Your network looks like it will work well with Kelvo Link.</source>
        <translation>Votre réseau devrait bien fonctionner avec Kelvo Link.</translation>
    </message>
    <message>
        <source>Your network may have some quality issues but looks like it will work streaming casual games.</source>
        <translation>Votre réseau peut présenter quelques problèmes de qualité, mais il devrait suffire pour le streaming de jeux occasionnels.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please use a wired network for the best experience.</source>
        <translation>Votre réseau risque de mal fonctionner avec Kelvo Link. Utilisez un réseau filaire pour une expérience optimale.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please make sure you&apos;re using a 5 GHz network and are close to the wireless router.</source>
        <translation>Votre réseau risque de mal fonctionner avec Kelvo Link. Assurez-vous d&apos;utiliser un réseau 5 GHz et d&apos;être près du routeur sans fil.</translation>
    </message>
    <message>
        <source>(%1% frame loss, %2ms network variance)</source>
        <translation>(%1 % d&apos;images perdues, variation réseau de %2 ms)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Autorisation refusée</translation>
    </message>
    <message>
        <source>Kelvo client is not logged in</source>
        <translation>Le client Kelvo n&apos;est pas connecté à un compte</translation>
    </message>
    <message>
        <source>Kelvo client is offline</source>
        <translation>Le client Kelvo est hors ligne</translation>
    </message>
    <message>
        <source>Kelvo client is currently authorizing another device</source>
        <translation>Le client Kelvo est en train d&apos;autoriser un autre appareil</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Le délai d&apos;autorisation a expiré</translation>
    </message>
    <message>
        <source>Streaming canceled on the remote computer</source>
        <translation>Streaming annulé sur l&apos;ordinateur distant</translation>
    </message>
    <message>
        <source>Streaming is disabled in the settings on the remote computer</source>
        <translation>Le streaming est désactivé dans les paramètres de l&apos;ordinateur distant</translation>
    </message>
    <message>
        <source>Streaming requires additional driver installation.

Please follow the Kelvo prompts on the remote computer.</source>
        <translation>Le streaming nécessite l&apos;installation de pilotes supplémentaires.

Suivez les instructions de Kelvo sur l&apos;ordinateur distant.</translation>
    </message>
    <message>
        <source>The screen is locked on the remote computer</source>
        <translation>L&apos;écran de l&apos;ordinateur distant est verrouillé</translation>
    </message>
    <message>
        <source>Kelvo client is currently broadcasting a video stream</source>
        <translation>Le client Kelvo diffuse actuellement un flux vidéo</translation>
    </message>
    <message>
        <source>Kelvo client is currently in VR mode</source>
        <translation>Le client Kelvo est actuellement en mode VR</translation>
    </message>
    <message>
        <source>Kelvo Link Anywhere is not currently available</source>
        <translation>Kelvo Link Anywhere n&apos;est pas disponible pour le moment</translation>
    </message>
    <message>
        <source>Couldn&apos;t start streaming on the remote computer</source>
        <translation>Impossible de lancer le streaming sur l&apos;ordinateur distant</translation>
    </message>
    <message>
        <source>Quick launch isn&apos;t possible.

Start streaming normally and then launch the game from Kelvo.</source>
        <translation>Le lancement rapide est impossible.

Lancez le streaming normalement, puis lancez le jeu depuis Kelvo.</translation>
    </message>
    <message>
        <source>Please make sure it is turned on and Kelvo is running.</source>
        <translation>Vérifiez qu&apos;il est allumé et que Kelvo est en cours d&apos;exécution.</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Erreur inconnue</translation>
    </message>
    <message>
        <source>Bummer...</source>
        <translation>Dommage…</translation>
    </message>
    <message>
        <source>Oh snap!</source>
        <translation>Oups !</translation>
    </message>
    <message>
        <source>Darn...</source>
        <translation>Zut…</translation>
    </message>
    <message>
        <source>Okay...</source>
        <translation>Bon…</translation>
    </message>
    <message>
        <source>Hmm...</source>
        <translation>Hum…</translation>
    </message>
    <message>
        <source>Not bad...</source>
        <translation>Pas mal…</translation>
    </message>
    <message>
        <source>Fantastic!</source>
        <translation>Fantastique !</translation>
    </message>
    <message>
        <source>Awesome!</source>
        <translation>Génial !</translation>
    </message>
    <message>
        <source>Great!</source>
        <translation>Super !</translation>
    </message>
    <message>
        <source>The session key file could not be written to %1.</source>
        <translation>Impossible d'écrire le fichier de la clé de session dans %1.</translation>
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
        <translation>Croix</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>Rond</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Square</source>
        <translation>Carré</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Triangle</source>
        <translation>Triangle</translation>
    </message>
    <message>
        <source>Back or Menu Button</source>
        <translation>Bouton Retour ou Menu</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Bouton Guide</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Bouton Start</translation>
    </message>
    <message>
        <source>Left Thumbstick Button</source>
        <translation>Bouton du joystick gauche</translation>
    </message>
    <message>
        <source>Right Thumbstick Button</source>
        <translation>Bouton du joystick droit</translation>
    </message>
    <message>
        <source>Left Shoulder Button</source>
        <translation>Bouton de tranche gauche</translation>
    </message>
    <message>
        <source>Right Shoulder Button</source>
        <translation>Bouton de tranche droit</translation>
    </message>
    <message>
        <source>D-Pad (Up)</source>
        <translation>Croix directionnelle (haut)</translation>
    </message>
    <message>
        <source>D-Pad (Down)</source>
        <translation>Croix directionnelle (bas)</translation>
    </message>
    <message>
        <source>D-Pad (Left)</source>
        <translation>Croix directionnelle (gauche)</translation>
    </message>
    <message>
        <source>D-Pad (Right)</source>
        <translation>Croix directionnelle (droite)</translation>
    </message>
    <message>
        <source>Extra Button</source>
        <translation>Bouton supplémentaire</translation>
    </message>
    <message>
        <source>Primary Right Paddle</source>
        <translation>Palette droite principale</translation>
    </message>
    <message>
        <source>Primary Left Paddle</source>
        <translation>Palette gauche principale</translation>
    </message>
    <message>
        <source>Secondary Right Paddle</source>
        <translation>Palette droite secondaire</translation>
    </message>
    <message>
        <source>Secondary Left Paddle</source>
        <translation>Palette gauche secondaire</translation>
    </message>
    <message>
        <source>Left Thumbstick (Left)</source>
        <translation>Joystick gauche (gauche)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Right)</source>
        <translation>Joystick gauche (droite)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Up)</source>
        <translation>Joystick gauche (haut)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Down)</source>
        <translation>Joystick gauche (bas)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Left)</source>
        <translation>Joystick droit (gauche)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Right)</source>
        <translation>Joystick droit (droite)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Up)</source>
        <translation>Joystick droit (haut)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Down)</source>
        <translation>Joystick droit (bas)</translation>
    </message>
    <message>
        <source>Left Trigger</source>
        <translation>Gâchette gauche</translation>
    </message>
    <message>
        <source>Right Trigger</source>
        <translation>Gâchette droite</translation>
    </message>
    <message>
        <source>Controller Settings</source>
        <translation>Paramètres de la manette</translation>
    </message>
    <message>
        <source>Select a controller</source>
        <translation>Sélectionnez une manette</translation>
    </message>
    <message>
        <source>No controllers connected</source>
        <translation>Aucune manette connectée</translation>
    </message>
    <message>
        <source>Pair Controller</source>
        <translation>Associer une manette</translation>
    </message>
    <message>
        <source>Test Controller</source>
        <translation>Tester la manette</translation>
    </message>
    <message>
        <source>Setup Controller</source>
        <translation>Configurer la manette</translation>
    </message>
    <message>
        <source>Pair a Kelvo Controller</source>
        <translation>Associer un Kelvo Controller</translation>
    </message>
    <message>
        <source>Pair other controllers</source>
        <translation>Associer d&apos;autres manettes</translation>
    </message>
    <message>
        <source>Pair Kelvo Controller</source>
        <translation>Associer le Kelvo Controller</translation>
    </message>
    <message>
        <source>To pair via Bluetooth, turn off your Kelvo Controller by pressing and holding the Kelvo button.</source>
        <translation>Pour l&apos;associer en Bluetooth, éteignez votre Kelvo Controller en maintenant le bouton Kelvo enfoncé.</translation>
    </message>
    <message>
        <source>Then turn it on while holding the Kelvo + B + R1 buttons for about 4 seconds until the controller chimes. The LED will rapidly blink with double blue pulses to indicate it is ready to pair.</source>
        <translation>Rallumez-le ensuite en maintenant les boutons Kelvo + B + R1 enfoncés pendant environ 4 secondes, jusqu&apos;à ce que la manette émette un son. Le voyant clignote alors rapidement en double impulsion bleue pour indiquer qu&apos;il est prêt à être associé.</translation>
    </message>
    <message>
        <source>Go to your device&apos;s Bluetooth settings and find the Kelvo Controller. It will identify itself as &apos;Kelvo Ctrl (BT) FXA...&apos;</source>
        <translation>Ouvrez les paramètres Bluetooth de votre appareil et recherchez le Kelvo Controller. Il apparaît sous le nom &apos;Kelvo Ctrl (BT) FXA...&apos;</translation>
    </message>
    <message>
        <source>Pair Game Controller</source>
        <translation>Associer une manette de jeu</translation>
    </message>
    <message>
        <source>Please refer to your controller&apos;s instructions to learn how to pair it with your device.</source>
        <translation>Consultez les instructions de votre manette pour savoir comment l&apos;associer à votre appareil.</translation>
    </message>
    <message>
        <source>This may include putting your controller into pairing mode, going to your device&apos;s Bluetooth settings, and connecting to the controller.</source>
        <translation>Il faut généralement mettre la manette en mode d&apos;association, ouvrir les paramètres Bluetooth de votre appareil et se connecter à la manette.</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Astuce :</translation>
    </message>
    <message>
        <source>The Kelvo Link app works with Kelvo Controllers as well as any other Bluetooth gamepad that is compatible with your device.</source>
        <translation>L&apos;application Kelvo Link fonctionne avec les Kelvo Controller ainsi qu&apos;avec toute autre manette Bluetooth compatible avec votre appareil.</translation>
    </message>
    <message>
        <source>Controllers reset</source>
        <translation>Manettes réinitialisées</translation>
    </message>
    <message>
        <source>Controller mappings have been reset to default.</source>
        <translation>Les configurations des manettes ont été rétablies par défaut.</translation>
    </message>
    <message>
        <source>Test mapping for %1</source>
        <translation>Tester la configuration de %1</translation>
    </message>
    <message>
        <source>Setup mapping for %1</source>
        <translation>Configurer les commandes de %1</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Passer</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Retour</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Recommencer</translation>
    </message>
    <message>
        <source>Currently binding: %1</source>
        <translation>Attribution en cours : %1</translation>
    </message>
    <message>
        <source>Press %1 twice to end the test</source>
        <translation>Appuyez deux fois sur %1 pour terminer le test</translation>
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
        <translation>Annuler</translation>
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
        <translation>Diffusez les jeux de votre ordinateur avec Kelvo.</translation>
    </message>
    <message>
        <source>Start Playing</source>
        <translation>Jouer</translation>
    </message>
    <message>
        <source>Warning: Unsupported Device</source>
        <translation>Avertissement : appareil non pris en charge</translation>
    </message>
    <message>
        <source>This device (%1) doesn&apos;t have the network performance to stream Kelvo games.</source>
        <translation>Cet appareil (%1) n&apos;a pas les performances réseau nécessaires pour diffuser des jeux Kelvo.</translation>
    </message>
    <message>
        <source>Warning: Unknown Device</source>
        <translation>Avertissement : appareil inconnu</translation>
    </message>
    <message>
        <source>Kelvo Link performance hasn&apos;t been verified on this device (%1), so it may not perform well.</source>
        <translation>Les performances de Kelvo Link n&apos;ont pas été vérifiées sur cet appareil (%1) ; il risque de ne pas bien fonctionner.</translation>
    </message>
    <message>
        <source>Checking...</source>
        <translation>Vérification…</translation>
    </message>
    <message>
        <source>No Controller Detected</source>
        <translation>Aucune manette détectée</translation>
    </message>
    <message>
        <source>Network Test Ready</source>
        <translation>Test réseau disponible</translation>
    </message>
    <message>
        <source>Unsupported</source>
        <translation>Non pris en charge</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Désactivé</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>Verrouillé</translation>
    </message>
    <message>
        <source>VR Mode</source>
        <translation>Mode VR</translation>
    </message>
    <message>
        <source>Farcast active</source>
        <translation>Farcast actif</translation>
    </message>
    <message>
        <source>Game in progress</source>
        <translation>Partie en cours</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>Indisponible</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Hors ligne</translation>
    </message>
    <message>
        <source>Kelvo Unavailable</source>
        <translation>Kelvo indisponible</translation>
    </message>
    <message>
        <source>Slow Connection</source>
        <translation>Connexion lente</translation>
    </message>
    <message>
        <source>Fair Connection</source>
        <translation>Connexion moyenne</translation>
    </message>
    <message>
        <source>Good Connection</source>
        <translation>Bonne connexion</translation>
    </message>
    <message>
        <source>No computer selected</source>
        <translation>Aucun ordinateur sélectionné</translation>
    </message>
    <message>
        <source>Network test not run</source>
        <translation>Test réseau non effectué</translation>
    </message>
    <message>
        <source>This device&apos;s id could not be read, so it has a new one. Every computer it was paired with must be paired again.</source>
        <translation>L&apos;identifiant de cet appareil n&apos;a pas pu être lu : il en a reçu un nouveau. Chaque ordinateur auquel il était associé doit être associé à nouveau.</translation>
    </message>
    <message>
        <source>The old file is kept as %1.</source>
        <translation>L&apos;ancien fichier est conservé sous %1.</translation>
    </message>
    <message>
        <source>Pairing Needed Again</source>
        <translation>Nouvelle association requise</translation>
    </message>
</context>
<context>
    <name>CPanelPlaceholder</name>
    <message>
        <source>Panel %1</source>
        <translation>Panneau %1</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>Commencer</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Retour</translation>
    </message>
</context>
<context>
    <name>CPanelSettings</name>
    <message>
        <source>Computer</source>
        <translation>Ordinateur</translation>
    </message>
    <message>
        <source>Controller</source>
        <translation>Manette</translation>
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
        <translation>Paramètres</translation>
    </message>
</context>
<context>
    <name>CPanelStreaming</name>
    <message>
        <source>Streaming Settings</source>
        <translation>Paramètres de streaming</translation>
    </message>
    <message>
        <source>Customize</source>
        <translation>Personnaliser</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Test réseau</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Annuler</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Astuce :</translation>
    </message>
    <message>
        <source>Fast optimizes for low latency and high framerate over visual quality and is useful for fast paced games.

Beautiful optimizes for visual quality over responsiveness and is useful for casual games.

Balanced tries to maintain good visual quality while keeping high framerate and low latency.

You can adjust these settings while streaming by going to the Kelvo Farcast settings or opening the Kelvo game overlay.</source>
        <translation>« Rapide » privilégie une faible latence et une fréquence d&apos;images élevée plutôt que la qualité visuelle ; idéal pour les jeux au rythme soutenu.

« Superbe » privilégie la qualité visuelle plutôt que la réactivité ; idéal pour les jeux occasionnels.

« Équilibré » s&apos;efforce de conserver une bonne qualité visuelle tout en maintenant une fréquence d&apos;images élevée et une faible latence.

Vous pouvez modifier ces paramètres pendant le streaming dans les paramètres Farcast de Kelvo ou dans l&apos;overlay de jeu de Kelvo.</translation>
    </message>
    <message>
        <source>Microphone unavailable</source>
        <translation>Microphone indisponible</translation>
    </message>
    <message>
        <source>The microphone isn&apos;t available, disabling microphone streaming.</source>
        <translation>Le microphone n&apos;est pas disponible ; la diffusion du microphone est désactivée.</translation>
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
        <translation>Automatique (%1x%2)</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Désactivé</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Activé</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Vidéo</translation>
    </message>
    <message>
        <source>Fast</source>
        <translation>Rapide</translation>
    </message>
    <message>
        <source>Balanced</source>
        <translation>Équilibré</translation>
    </message>
    <message>
        <source>Beautiful</source>
        <translation>Superbe</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Stéréo</translation>
    </message>
    <message>
        <source>Quadraphonic (2 front, 2 rear)</source>
        <translation>Quadriphonie (2 avant, 2 arrière)</translation>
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
        <translation>Microphone</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Commandes</translation>
    </message>
    <message>
        <source>Window Mode</source>
        <translation>Mode d&apos;affichage</translation>
    </message>
    <message>
        <source>Fullscreen</source>
        <translation>Plein écran</translation>
    </message>
    <message>
        <source>Windowed</source>
        <translation>Fenêtré</translation>
    </message>
    <message>
        <source>Game Shortcuts</source>
        <translation>Raccourcis de jeux</translation>
    </message>
    <message>
        <source>Launch Mode</source>
        <translation>Mode de lancement</translation>
    </message>
    <message>
        <source>Lounge View</source>
        <translation>Mode Salon</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>Bureau</translation>
    </message>
    <message>
        <source>Bandwidth Limit</source>
        <translation>Limite de bande passante</translation>
    </message>
    <message>
        <source>Automatic (recommended)</source>
        <translation>Automatique (recommandé)</translation>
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
        <translation>Illimitée</translation>
    </message>
    <message>
        <source>Framerate Limit</source>
        <translation>Limite d&apos;images par seconde</translation>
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
        <translation>Limite de résolution</translation>
    </message>
    <message>
        <source>Performance Overlay</source>
        <translation>Overlay de performances</translation>
    </message>
    <message>
        <source>Show Icons</source>
        <translation>Afficher les icônes</translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation>Afficher les détails</translation>
    </message>
    <message>
        <source>Controller Overlay</source>
        <translation>Overlay de la manette</translation>
    </message>
    <message>
        <source>Default Button</source>
        <translation>Bouton par défaut</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Bouton Start</translation>
    </message>
    <message>
        <source>Back Button</source>
        <translation>Bouton Retour</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Bouton Guide</translation>
    </message>
    <message>
        <source>Y Button</source>
        <translation>Bouton Y</translation>
    </message>
    <message>
        <source>Hardware Decoding</source>
        <translation>Décodage matériel</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>Non disponible</translation>
    </message>
    <message>
        <source>HEVC Video</source>
        <translation>Vidéo HEVC</translation>
    </message>
    <message>
        <source>AV1 Video</source>
        <translation>Vidéo AV1</translation>
    </message>
    <message>
        <source>Low Latency Networking</source>
        <translation>Réseau à faible latence</translation>
    </message>
    <message>
        <source>Audio Buffer Size</source>
        <translation>Taille du tampon audio</translation>
    </message>
    <message>
        <source>Unspecified</source>
        <translation>Non spécifiée</translation>
    </message>
    <message>
        <source>Automatic (20 ms)</source>
        <translation>Automatique (20 ms)</translation>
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
        <translation>Audio non compressé</translation>
    </message>
    <message>
        <source>Automatic (enabled)</source>
        <translation>Automatique (activé)</translation>
    </message>
    <message>
        <source>My Devices</source>
        <translation>Mes appareils</translation>
    </message>
    <message>
        <source>All Devices</source>
        <translation>Tous les appareils</translation>
    </message>
    <message>
        <source>Allow Direct Connection</source>
        <translation>Autoriser la connexion directe</translation>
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
        <translation>Passer à la version bêta</translation>
    </message>
    <message>
        <source>Switch to public build</source>
        <translation>Passer à la version publique</translation>
    </message>
    <message>
        <source>Send feedback to %1</source>
        <translation>Envoyez vos commentaires à %1</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Assistance</translation>
    </message>
    <message>
        <source>Improving Wireless</source>
        <translation>Améliorer le sans-fil</translation>
    </message>
    <message>
        <source>Troubleshooting</source>
        <translation>Dépannage</translation>
    </message>
    <message>
        <source>Community</source>
        <translation>Communauté</translation>
    </message>
    <message>
        <source>Troubleshoot your device and connect with Kelvo Link users:
%1
</source>
        <translation>Dépannez votre appareil et échangez avec les utilisateurs de Kelvo Link :
%1
</translation>
    </message>
    <message>
        <source>Or, simply scan this QR code below with your mobile device:</source>
        <translation>Ou scannez simplement le code QR ci-dessous avec votre appareil mobile :</translation>
    </message>
    <message>
        <source>Kelvo Link version %1</source>
        <translation>Kelvo Link version %1</translation>
    </message>
    <message>
        <source>No support site set</source>
        <translation>Aucun site d&apos;assistance défini</translation>
    </message>
    <message>
        <source>This link has no address yet. Name the support site as %1 in %2.</source>
        <translation>Ce lien n&apos;a pas encore d&apos;adresse. Indiquez le site d&apos;assistance avec %1 dans %2.</translation>
    </message>
</context>
<context>
    <name>CPanelVirtualHere</name>
    <message>
        <source>VirtualHere Settings</source>
        <translation>Paramètres VirtualHere</translation>
    </message>
    <message>
        <source>USB devices such as racing wheels and joysticks can be shared directly with the remote computer using the third party product VirtualHere, available for purchase in the Kelvo Store.</source>
        <translation>Les périphériques USB tels que les volants et les joysticks peuvent être partagés directement avec l&apos;ordinateur distant grâce au produit tiers VirtualHere, disponible à l&apos;achat sur le Kelvo Store.</translation>
    </message>
    <message>
        <source>There are no USB devices plugged in.</source>
        <translation>Aucun périphérique USB n&apos;est branché.</translation>
    </message>
    <message>
        <source>Ignored</source>
        <translation>Ignoré</translation>
    </message>
    <message>
        <source>Shared</source>
        <translation>Partagé</translation>
    </message>
</context>
<context>
    <name>CPanelWelcome</name>
    <message>
        <source>Welcome to Kelvo Link</source>
        <translation>Bienvenue dans Kelvo Link</translation>
    </message>
    <message>
        <source>Stream games from your computer with Kelvo.</source>
        <translation>Diffusez les jeux de votre ordinateur avec Kelvo.</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>Commencer</translation>
    </message>
</context>
<context>
    <name>CPresetWidget</name>
    <message>
        <source>Default</source>
        <translation>Par défaut</translation>
    </message>
    <message>
        <source>Enhanced 1080p</source>
        <translation>1080p amélioré</translation>
    </message>
    <message>
        <source>Enhanced 4K</source>
        <translation>4K amélioré</translation>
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
        <translation>Manette tactile</translation>
    </message>
</context>
</TS>
