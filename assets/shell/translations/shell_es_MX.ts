<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="es_MX" sourcelanguage="en_US">
<context>
    <name>CHostEntry</name>
    <message>
        <source>Done</source>
        <translation>Listo</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>CPINEntry</name>
    <message>
        <source>Done</source>
        <translation>Listo</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
</context>
<context>
    <name>CPanelComputers</name>
    <message>
        <source>Scanning for Computers</source>
        <translation>Buscando computadoras</translation>
    </message>
    <message>
        <source>Scanning for computers running Kelvo...</source>
        <translation>Buscando computadoras con Kelvo en ejecución…</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Omitir</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Prueba de red</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>Volver a buscar</translation>
    </message>
    <message>
        <source>Other Computer</source>
        <translation>Otra computadora</translation>
    </message>
    <message>
        <source>Connect to Computer</source>
        <translation>Conectar a una computadora</translation>
    </message>
    <message>
        <source>Computer Settings</source>
        <translation>Ajustes de la computadora</translation>
    </message>
    <message>
        <source>Select a computer</source>
        <translation>Selecciona una computadora</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.

Visit %1 for help.</source>
        <translation>No se encontró ninguna computadora con Kelvo en ejecución. Usa el botón «Otra computadora» para emparejar tu computadora.

Visita %1 para obtener ayuda.</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Emparejamiento</translation>
    </message>
    <message>
        <source>Connecting to Kelvo...</source>
        <translation>Conectando con Kelvo…</translation>
    </message>
    <message>
        <source>Waiting for PIN...</source>
        <translation>Esperando el PIN…</translation>
    </message>
    <message>
        <source>1. Go to Kelvo and click Kelvo &gt; Settings &gt; Farcast
2. Click on Pair Kelvo Link
3. Enter this PIN to continue</source>
        <translation>1. En Kelvo, haz clic en Kelvo &gt; Ajustes &gt; Farcast
2. Haz clic en «Emparejar Kelvo Link»
3. Ingresa este PIN para continuar</translation>
    </message>
    <message>
        <source>Can&apos;t pair with Kelvo</source>
        <translation>No se puede emparejar con Kelvo</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Consejo:</translation>
    </message>
    <message>
        <source>To use the Kelvo Link app, this device needs to be paired with a computer running Kelvo.</source>
        <translation>Para usar la aplicación Kelvo Link, este dispositivo debe estar emparejado con una computadora que ejecute Kelvo.</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Autorización denegada</translation>
    </message>
    <message>
        <source>Remote Kelvo client is not logged in</source>
        <translation>El cliente remoto de Kelvo no inició sesión</translation>
    </message>
    <message>
        <source>Remote Kelvo client is offline</source>
        <translation>El cliente remoto de Kelvo no tiene conexión</translation>
    </message>
    <message>
        <source>Remote Kelvo client is currently authorizing another device</source>
        <translation>El cliente remoto de Kelvo está autorizando otro dispositivo</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Se agotó el tiempo de autorización</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to Kelvo servers</source>
        <translation>No se pudo conectar con los servidores de Kelvo</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Error desconocido</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.</source>
        <translation>No se encontró ninguna computadora con Kelvo en ejecución. Usa el botón «Otra computadora» para emparejar tu computadora.</translation>
    </message>
</context>
<context>
    <name>CPanelConnect</name>
    <message>
        <source>Connect</source>
        <translation>Conectar</translation>
    </message>
    <message>
        <source>Enter a numeric PIN to connect to the remote computer</source>
        <translation>Ingresa un PIN numérico para conectarte a la computadora remota</translation>
    </message>
    <message>
        <source>To update security code: Kelvo &gt; Settings &gt; Farcast &gt; Set PIN</source>
        <translation>Para cambiar el código de seguridad: Kelvo &gt; Ajustes &gt; Farcast &gt; Establecer PIN</translation>
    </message>
    <message>
        <source>Can&apos;t connect to %1</source>
        <translation>No se puede conectar con %1</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Conectando…</translation>
    </message>
    <message>
        <source>Connecting to %1</source>
        <translation>Conectando con %1</translation>
    </message>
    <message>
        <source>Updating game...</source>
        <translation>Actualizando el juego…</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Emparejamiento</translation>
    </message>
    <message>
        <source>Enter the following code into Kelvo running on %1.</source>
        <translation>Ingresa el siguiente código en Kelvo en %1.</translation>
    </message>
    <message>
        <source>Testing Network</source>
        <translation>Probando la red</translation>
    </message>
    <message>
        <source>Testing connection to %1 at %2 Mb/s</source>
        <translation>Probando la conexión con %1 a %2 Mbit/s</translation>
    </message>
    <message>
        <source>Network Test Failed</source>
        <translation>La prueba de red falló</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to %1 on port %2</source>
        <translation>No se pudo conectar con %1 en el puerto %2</translation>
    </message>
    <message>
        <source>Network Test Complete</source>
        <translation>Prueba de red completada</translation>
    </message>
    <message>
        <source>Your network may have trouble streaming. Would you like to optimize your streaming settings for low bandwidth?

You can customize your settings anytime.</source>
        <translation>Es posible que tu red tenga problemas con la transmisión. ¿Quieres optimizar los ajustes de transmisión para un ancho de banda bajo?

Puedes personalizar los ajustes en cualquier momento.</translation>
    </message>
    <message>
        <source>Your network is great for streaming. Would you like to optimize your streaming settings for high quality?

You can customize your settings anytime.</source>
        <translation>Tu red es excelente para la transmisión. ¿Quieres optimizar los ajustes de transmisión para una alta calidad?

Puedes personalizar los ajustes en cualquier momento.</translation>
    </message>
    <message>
        <source>Streaming bandwidth test successful up to %1 Mb/s</source>
        <translation>Prueba de ancho de banda superada hasta %1 Mbit/s</translation>
    </message>
    <message>
        <source>Your network looks like it will work well with Kelvo Link.</source>
        <translation>Parece que tu red funcionará bien con Kelvo Link.</translation>
    </message>
    <message>
        <source>Your network may have some quality issues but looks like it will work streaming casual games.</source>
        <translation>Es posible que tu red tenga algunos problemas de calidad, pero parece que servirá para transmitir juegos casuales.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please use a wired network for the best experience.</source>
        <translation>Es posible que tu red no funcione bien con Kelvo Link. Usa una red por cable para disfrutar de la mejor experiencia.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please make sure you&apos;re using a 5 GHz network and are close to the wireless router.</source>
        <translation>Es posible que tu red no funcione bien con Kelvo Link. Asegúrate de usar una red de 5 GHz y de estar cerca del router inalámbrico.</translation>
    </message>
    <message>
        <source>(%1% frame loss, %2ms network variance)</source>
        <translation>(%1 % de fotogramas perdidos, %2 ms de variación de red)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Autorización denegada</translation>
    </message>
    <message>
        <source>Kelvo client is not logged in</source>
        <translation>El cliente de Kelvo no inició sesión</translation>
    </message>
    <message>
        <source>Kelvo client is offline</source>
        <translation>El cliente de Kelvo no tiene conexión</translation>
    </message>
    <message>
        <source>Kelvo client is currently authorizing another device</source>
        <translation>El cliente de Kelvo está autorizando otro dispositivo</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Se agotó el tiempo de autorización</translation>
    </message>
    <message>
        <source>Streaming canceled on the remote computer</source>
        <translation>Transmisión cancelada en la computadora remota</translation>
    </message>
    <message>
        <source>Streaming is disabled in the settings on the remote computer</source>
        <translation>La transmisión está desactivada en los ajustes de la computadora remota</translation>
    </message>
    <message>
        <source>Streaming requires additional driver installation.

Please follow the Kelvo prompts on the remote computer.</source>
        <translation>La transmisión requiere instalar controladores adicionales.

Sigue las indicaciones de Kelvo en la computadora remota.</translation>
    </message>
    <message>
        <source>The screen is locked on the remote computer</source>
        <translation>La pantalla de la computadora remota está bloqueada</translation>
    </message>
    <message>
        <source>Kelvo client is currently broadcasting a video stream</source>
        <translation>El cliente de Kelvo está emitiendo una transmisión de video</translation>
    </message>
    <message>
        <source>Kelvo client is currently in VR mode</source>
        <translation>El cliente de Kelvo está en modo RV</translation>
    </message>
    <message>
        <source>Kelvo Link Anywhere is not currently available</source>
        <translation>Kelvo Link Anywhere no está disponible en este momento</translation>
    </message>
    <message>
        <source>Couldn&apos;t start streaming on the remote computer</source>
        <translation>No se pudo iniciar la transmisión en la computadora remota</translation>
    </message>
    <message>
        <source>Quick launch isn&apos;t possible.

Start streaming normally and then launch the game from Kelvo.</source>
        <translation>No es posible el inicio rápido.

Inicia la transmisión de forma normal y después abre el juego desde Kelvo.</translation>
    </message>
    <message>
        <source>Please make sure it is turned on and Kelvo is running.</source>
        <translation>Asegúrate de que esté encendida y de que Kelvo se esté ejecutando.</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Error desconocido</translation>
    </message>
    <message>
        <source>Bummer...</source>
        <translation>Vaya…</translation>
    </message>
    <message>
        <source>Oh snap!</source>
        <translation>¡Ups!</translation>
    </message>
    <message>
        <source>Darn...</source>
        <translation>Rayos…</translation>
    </message>
    <message>
        <source>Okay...</source>
        <translation>Bueno…</translation>
    </message>
    <message>
        <source>Hmm...</source>
        <translation>Mmm…</translation>
    </message>
    <message>
        <source>Not bad...</source>
        <translation>No está mal…</translation>
    </message>
    <message>
        <source>Fantastic!</source>
        <translation>¡Fantástico!</translation>
    </message>
    <message>
        <source>Awesome!</source>
        <translation>¡Genial!</translation>
    </message>
    <message>
        <source>Great!</source>
        <translation>¡Excelente!</translation>
    </message>
    <message>
        <source>The session key file could not be written to %1.</source>
        <translation>No se pudo escribir el archivo de la clave de sesión en %1.</translation>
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
        <translation>Equis</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>Círculo</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Square</source>
        <translation>Cuadrado</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Triangle</source>
        <translation>Triángulo</translation>
    </message>
    <message>
        <source>Back or Menu Button</source>
        <translation>Botón Atrás o Menú</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Botón Guía</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Botón Start</translation>
    </message>
    <message>
        <source>Left Thumbstick Button</source>
        <translation>Botón del joystick izquierdo</translation>
    </message>
    <message>
        <source>Right Thumbstick Button</source>
        <translation>Botón del joystick derecho</translation>
    </message>
    <message>
        <source>Left Shoulder Button</source>
        <translation>Botón superior izquierdo</translation>
    </message>
    <message>
        <source>Right Shoulder Button</source>
        <translation>Botón superior derecho</translation>
    </message>
    <message>
        <source>D-Pad (Up)</source>
        <translation>Cruceta (arriba)</translation>
    </message>
    <message>
        <source>D-Pad (Down)</source>
        <translation>Cruceta (abajo)</translation>
    </message>
    <message>
        <source>D-Pad (Left)</source>
        <translation>Cruceta (izquierda)</translation>
    </message>
    <message>
        <source>D-Pad (Right)</source>
        <translation>Cruceta (derecha)</translation>
    </message>
    <message>
        <source>Extra Button</source>
        <translation>Botón adicional</translation>
    </message>
    <message>
        <source>Primary Right Paddle</source>
        <translation>Palanca trasera derecha principal</translation>
    </message>
    <message>
        <source>Primary Left Paddle</source>
        <translation>Palanca trasera izquierda principal</translation>
    </message>
    <message>
        <source>Secondary Right Paddle</source>
        <translation>Palanca trasera derecha secundaria</translation>
    </message>
    <message>
        <source>Secondary Left Paddle</source>
        <translation>Palanca trasera izquierda secundaria</translation>
    </message>
    <message>
        <source>Left Thumbstick (Left)</source>
        <translation>Joystick izquierdo (izquierda)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Right)</source>
        <translation>Joystick izquierdo (derecha)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Up)</source>
        <translation>Joystick izquierdo (arriba)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Down)</source>
        <translation>Joystick izquierdo (abajo)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Left)</source>
        <translation>Joystick derecho (izquierda)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Right)</source>
        <translation>Joystick derecho (derecha)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Up)</source>
        <translation>Joystick derecho (arriba)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Down)</source>
        <translation>Joystick derecho (abajo)</translation>
    </message>
    <message>
        <source>Left Trigger</source>
        <translation>Gatillo izquierdo</translation>
    </message>
    <message>
        <source>Right Trigger</source>
        <translation>Gatillo derecho</translation>
    </message>
    <message>
        <source>Controller Settings</source>
        <translation>Ajustes del control</translation>
    </message>
    <message>
        <source>Select a controller</source>
        <translation>Selecciona un control</translation>
    </message>
    <message>
        <source>No controllers connected</source>
        <translation>No hay controles conectados</translation>
    </message>
    <message>
        <source>Pair Controller</source>
        <translation>Emparejar control</translation>
    </message>
    <message>
        <source>Test Controller</source>
        <translation>Probar control</translation>
    </message>
    <message>
        <source>Setup Controller</source>
        <translation>Configurar control</translation>
    </message>
    <message>
        <source>Pair a Kelvo Controller</source>
        <translation>Emparejar un Kelvo Controller</translation>
    </message>
    <message>
        <source>Pair other controllers</source>
        <translation>Emparejar otros controles</translation>
    </message>
    <message>
        <source>Pair Kelvo Controller</source>
        <translation>Emparejar Kelvo Controller</translation>
    </message>
    <message>
        <source>To pair via Bluetooth, turn off your Kelvo Controller by pressing and holding the Kelvo button.</source>
        <translation>Para emparejarlo por Bluetooth, apaga tu Kelvo Controller manteniendo presionado el botón Kelvo.</translation>
    </message>
    <message>
        <source>Then turn it on while holding the Kelvo + B + R1 buttons for about 4 seconds until the controller chimes. The LED will rapidly blink with double blue pulses to indicate it is ready to pair.</source>
        <translation>Después, enciéndelo manteniendo presionados los botones Kelvo + B + R1 durante unos 4 segundos, hasta que el control emita un sonido. El LED parpadeará rápidamente con dobles destellos azules para indicar que está listo para emparejarse.</translation>
    </message>
    <message>
        <source>Go to your device&apos;s Bluetooth settings and find the Kelvo Controller. It will identify itself as &apos;Kelvo Ctrl (BT) FXA...&apos;</source>
        <translation>Abre los ajustes de Bluetooth de tu dispositivo y busca el Kelvo Controller. Aparecerá como &apos;Kelvo Ctrl (BT) FXA...&apos;</translation>
    </message>
    <message>
        <source>Pair Game Controller</source>
        <translation>Emparejar control de juego</translation>
    </message>
    <message>
        <source>Please refer to your controller&apos;s instructions to learn how to pair it with your device.</source>
        <translation>Consulta las instrucciones de tu control para saber cómo emparejarlo con tu dispositivo.</translation>
    </message>
    <message>
        <source>This may include putting your controller into pairing mode, going to your device&apos;s Bluetooth settings, and connecting to the controller.</source>
        <translation>Normalmente hay que poner el control en modo de emparejamiento, abrir los ajustes de Bluetooth del dispositivo y conectarse al control.</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Consejo:</translation>
    </message>
    <message>
        <source>The Kelvo Link app works with Kelvo Controllers as well as any other Bluetooth gamepad that is compatible with your device.</source>
        <translation>La aplicación Kelvo Link funciona con los Kelvo Controller y con cualquier otro control Bluetooth compatible con tu dispositivo.</translation>
    </message>
    <message>
        <source>Controllers reset</source>
        <translation>Controles restablecidos</translation>
    </message>
    <message>
        <source>Controller mappings have been reset to default.</source>
        <translation>Se restablecieron las asignaciones predeterminadas de los controles.</translation>
    </message>
    <message>
        <source>Test mapping for %1</source>
        <translation>Probar la asignación de %1</translation>
    </message>
    <message>
        <source>Setup mapping for %1</source>
        <translation>Configurar la asignación de %1</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Omitir</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Atrás</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Empezar de nuevo</translation>
    </message>
    <message>
        <source>Currently binding: %1</source>
        <translation>Asignando: %1</translation>
    </message>
    <message>
        <source>Press %1 twice to end the test</source>
        <translation>Presiona %1 dos veces para terminar la prueba</translation>
    </message>
</context>
<context>
    <name>CPanelDialog</name>
    <message>
        <source>OK</source>
        <translation>Aceptar</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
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
        <translation>Juega los juegos de tu computadora en streaming con Kelvo.</translation>
    </message>
    <message>
        <source>Start Playing</source>
        <translation>Empezar a jugar</translation>
    </message>
    <message>
        <source>Warning: Unsupported Device</source>
        <translation>Aviso: dispositivo no compatible</translation>
    </message>
    <message>
        <source>This device (%1) doesn&apos;t have the network performance to stream Kelvo games.</source>
        <translation>Este dispositivo (%1) no tiene el rendimiento de red necesario para transmitir juegos de Kelvo.</translation>
    </message>
    <message>
        <source>Warning: Unknown Device</source>
        <translation>Aviso: dispositivo desconocido</translation>
    </message>
    <message>
        <source>Kelvo Link performance hasn&apos;t been verified on this device (%1), so it may not perform well.</source>
        <translation>No se comprobó el rendimiento de Kelvo Link en este dispositivo (%1), por lo que es posible que no funcione bien.</translation>
    </message>
    <message>
        <source>Checking...</source>
        <translation>Comprobando…</translation>
    </message>
    <message>
        <source>No Controller Detected</source>
        <translation>No se detectó ningún control</translation>
    </message>
    <message>
        <source>Network Test Ready</source>
        <translation>Prueba de red disponible</translation>
    </message>
    <message>
        <source>Unsupported</source>
        <translation>No compatible</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Desactivado</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>Bloqueado</translation>
    </message>
    <message>
        <source>VR Mode</source>
        <translation>Modo RV</translation>
    </message>
    <message>
        <source>Farcast active</source>
        <translation>Farcast activo</translation>
    </message>
    <message>
        <source>Game in progress</source>
        <translation>Partida en curso</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>No disponible</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Sin conexión</translation>
    </message>
    <message>
        <source>Kelvo Unavailable</source>
        <translation>Kelvo no disponible</translation>
    </message>
    <message>
        <source>Slow Connection</source>
        <translation>Conexión lenta</translation>
    </message>
    <message>
        <source>Fair Connection</source>
        <translation>Conexión aceptable</translation>
    </message>
    <message>
        <source>Good Connection</source>
        <translation>Buena conexión</translation>
    </message>
    <message>
        <source>No computer selected</source>
        <translation>Ninguna computadora seleccionada</translation>
    </message>
    <message>
        <source>Network test not run</source>
        <translation>Prueba de red no realizada</translation>
    </message>
    <message>
        <source>This device&apos;s id could not be read, so it has a new one. Every computer it was paired with must be paired again.</source>
        <translation>No se pudo leer el identificador de este dispositivo, así que tiene uno nuevo. Hay que volver a emparejar todas las computadoras con las que estaba emparejado.</translation>
    </message>
    <message>
        <source>The old file is kept as %1.</source>
        <translation>El archivo anterior se conserva como %1.</translation>
    </message>
    <message>
        <source>Pairing Needed Again</source>
        <translation>Hay que volver a emparejar</translation>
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
        <translation>Empezar</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Atrás</translation>
    </message>
</context>
<context>
    <name>CPanelSettings</name>
    <message>
        <source>Computer</source>
        <translation>Computadora</translation>
    </message>
    <message>
        <source>Controller</source>
        <translation>Control</translation>
    </message>
    <message>
        <source>VirtualHere</source>
        <translation>VirtualHere</translation>
    </message>
    <message>
        <source>Streaming</source>
        <translation>Transmisión</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Ajustes</translation>
    </message>
</context>
<context>
    <name>CPanelStreaming</name>
    <message>
        <source>Streaming Settings</source>
        <translation>Ajustes de transmisión</translation>
    </message>
    <message>
        <source>Customize</source>
        <translation>Personalizar</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Prueba de red</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Deshacer</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Consejo:</translation>
    </message>
    <message>
        <source>Fast optimizes for low latency and high framerate over visual quality and is useful for fast paced games.

Beautiful optimizes for visual quality over responsiveness and is useful for casual games.

Balanced tries to maintain good visual quality while keeping high framerate and low latency.

You can adjust these settings while streaming by going to the Kelvo Farcast settings or opening the Kelvo game overlay.</source>
        <translation>«Rápido» da prioridad a la baja latencia y a una alta tasa de fotogramas sobre la calidad visual; es útil para juegos de ritmo rápido.

«Bonito» da prioridad a la calidad visual sobre la respuesta; es útil para juegos casuales.

«Equilibrado» intenta mantener una buena calidad visual con una alta tasa de fotogramas y una baja latencia.

Puedes cambiar estos ajustes durante la transmisión en los ajustes de Farcast de Kelvo o abriendo el overlay de juego de Kelvo.</translation>
    </message>
    <message>
        <source>Microphone unavailable</source>
        <translation>Micrófono no disponible</translation>
    </message>
    <message>
        <source>The microphone isn&apos;t available, disabling microphone streaming.</source>
        <translation>El micrófono no está disponible; se desactiva la transmisión del micrófono.</translation>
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
        <translation>Automática (%1x%2)</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Desactivado</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Activado</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Video</translation>
    </message>
    <message>
        <source>Fast</source>
        <translation>Rápido</translation>
    </message>
    <message>
        <source>Balanced</source>
        <translation>Equilibrado</translation>
    </message>
    <message>
        <source>Beautiful</source>
        <translation>Bonito</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Estéreo</translation>
    </message>
    <message>
        <source>Quadraphonic (2 front, 2 rear)</source>
        <translation>Cuadrafónico (2 delante, 2 detrás)</translation>
    </message>
    <message>
        <source>5.1 Surround</source>
        <translation>Envolvente 5.1</translation>
    </message>
    <message>
        <source>7.1 Surround</source>
        <translation>Envolvente 7.1</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Micrófono</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Controles</translation>
    </message>
    <message>
        <source>Window Mode</source>
        <translation>Modo de ventana</translation>
    </message>
    <message>
        <source>Fullscreen</source>
        <translation>Pantalla completa</translation>
    </message>
    <message>
        <source>Windowed</source>
        <translation>Ventana</translation>
    </message>
    <message>
        <source>Game Shortcuts</source>
        <translation>Accesos directos a juegos</translation>
    </message>
    <message>
        <source>Launch Mode</source>
        <translation>Modo de inicio</translation>
    </message>
    <message>
        <source>Lounge View</source>
        <translation>Vista salón</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>Escritorio</translation>
    </message>
    <message>
        <source>Bandwidth Limit</source>
        <translation>Límite de ancho de banda</translation>
    </message>
    <message>
        <source>Automatic (recommended)</source>
        <translation>Automático (recomendado)</translation>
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
        <translation>Sin límite</translation>
    </message>
    <message>
        <source>Framerate Limit</source>
        <translation>Límite de fotogramas</translation>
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
        <translation>Límite de resolución</translation>
    </message>
    <message>
        <source>Performance Overlay</source>
        <translation>Overlay de rendimiento</translation>
    </message>
    <message>
        <source>Show Icons</source>
        <translation>Mostrar iconos</translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation>Mostrar detalles</translation>
    </message>
    <message>
        <source>Controller Overlay</source>
        <translation>Overlay del control</translation>
    </message>
    <message>
        <source>Default Button</source>
        <translation>Botón predeterminado</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Botón Start</translation>
    </message>
    <message>
        <source>Back Button</source>
        <translation>Botón Atrás</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Botón Guía</translation>
    </message>
    <message>
        <source>Y Button</source>
        <translation>Botón Y</translation>
    </message>
    <message>
        <source>Hardware Decoding</source>
        <translation>Decodificación por hardware</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>No disponible</translation>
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
        <translation>Red de baja latencia</translation>
    </message>
    <message>
        <source>Audio Buffer Size</source>
        <translation>Tamaño del búfer de audio</translation>
    </message>
    <message>
        <source>Unspecified</source>
        <translation>Sin especificar</translation>
    </message>
    <message>
        <source>Automatic (20 ms)</source>
        <translation>Automático (20 ms)</translation>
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
        <translation>Audio sin comprimir</translation>
    </message>
    <message>
        <source>Automatic (enabled)</source>
        <translation>Automático (activado)</translation>
    </message>
    <message>
        <source>My Devices</source>
        <translation>Mis dispositivos</translation>
    </message>
    <message>
        <source>All Devices</source>
        <translation>Todos los dispositivos</translation>
    </message>
    <message>
        <source>Allow Direct Connection</source>
        <translation>Permitir conexión directa</translation>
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
        <translation>Cambiar a la versión beta</translation>
    </message>
    <message>
        <source>Switch to public build</source>
        <translation>Cambiar a la versión pública</translation>
    </message>
    <message>
        <source>Send feedback to %1</source>
        <translation>Envía tus comentarios a %1</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Asistencia</translation>
    </message>
    <message>
        <source>Improving Wireless</source>
        <translation>Mejorar la conexión inalámbrica</translation>
    </message>
    <message>
        <source>Troubleshooting</source>
        <translation>Solución de problemas</translation>
    </message>
    <message>
        <source>Community</source>
        <translation>Comunidad</translation>
    </message>
    <message>
        <source>Troubleshoot your device and connect with Kelvo Link users:
%1
</source>
        <translation>Soluciona problemas de tu dispositivo y conecta con otros usuarios de Kelvo Link:
%1
</translation>
    </message>
    <message>
        <source>Or, simply scan this QR code below with your mobile device:</source>
        <translation>O simplemente escanea este código QR con tu dispositivo móvil:</translation>
    </message>
    <message>
        <source>Kelvo Link version %1</source>
        <translation>Kelvo Link versión %1</translation>
    </message>
    <message>
        <source>No support site set</source>
        <translation>No hay ningún sitio de soporte configurado</translation>
    </message>
    <message>
        <source>This link has no address yet. Name the support site as %1 in %2.</source>
        <translation>Este enlace aún no tiene dirección. Indica el sitio de soporte como %1 en %2.</translation>
    </message>
</context>
<context>
    <name>CPanelVirtualHere</name>
    <message>
        <source>VirtualHere Settings</source>
        <translation>Ajustes de VirtualHere</translation>
    </message>
    <message>
        <source>USB devices such as racing wheels and joysticks can be shared directly with the remote computer using the third party product VirtualHere, available for purchase in the Kelvo Store.</source>
        <translation>Los dispositivos USB, como volantes y joysticks, se pueden compartir directamente con la computadora remota mediante VirtualHere, un producto de terceros que puedes comprar en la Kelvo Store.</translation>
    </message>
    <message>
        <source>There are no USB devices plugged in.</source>
        <translation>No hay dispositivos USB conectados.</translation>
    </message>
    <message>
        <source>Ignored</source>
        <translation>Ignorado</translation>
    </message>
    <message>
        <source>Shared</source>
        <translation>Compartido</translation>
    </message>
</context>
<context>
    <name>CPanelWelcome</name>
    <message>
        <source>Welcome to Kelvo Link</source>
        <translation>Te damos la bienvenida a Kelvo Link</translation>
    </message>
    <message>
        <source>Stream games from your computer with Kelvo.</source>
        <translation>Juega los juegos de tu computadora en streaming con Kelvo.</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>Empezar</translation>
    </message>
</context>
<context>
    <name>CPresetWidget</name>
    <message>
        <source>Default</source>
        <translation>Predeterminado</translation>
    </message>
    <message>
        <source>Enhanced 1080p</source>
        <translation>1080p mejorado</translation>
    </message>
    <message>
        <source>Enhanced 4K</source>
        <translation>4K mejorado</translation>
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
        <translation>Control táctil</translation>
    </message>
</context>
</TS>
