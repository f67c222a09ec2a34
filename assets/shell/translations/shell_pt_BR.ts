<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="pt_BR" sourcelanguage="en_US">
<context>
    <name>CHostEntry</name>
    <message>
        <source>Done</source>
        <translation>Concluído</translation>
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
        <translation>Concluído</translation>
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
        <translation>Procurando computadores</translation>
    </message>
    <message>
        <source>Scanning for computers running Kelvo...</source>
        <translation>Procurando computadores com o Kelvo em execução…</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Pular</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Teste de rede</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>Procurar novamente</translation>
    </message>
    <message>
        <source>Other Computer</source>
        <translation>Outro computador</translation>
    </message>
    <message>
        <source>Connect to Computer</source>
        <translation>Conectar a um computador</translation>
    </message>
    <message>
        <source>Computer Settings</source>
        <translation>Configurações do computador</translation>
    </message>
    <message>
        <source>Select a computer</source>
        <translation>Selecione um computador</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.

Visit %1 for help.</source>
        <translation>Nenhum computador com o Kelvo em execução foi encontrado. Use o botão &quot;Outro computador&quot; para parear com o seu computador.

Acesse %1 para obter ajuda.</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Pareamento</translation>
    </message>
    <message>
        <source>Connecting to Kelvo...</source>
        <translation>Conectando ao Kelvo…</translation>
    </message>
    <message>
        <source>Waiting for PIN...</source>
        <translation>Aguardando o PIN…</translation>
    </message>
    <message>
        <source>1. Go to Kelvo and click Kelvo &gt; Settings &gt; Farcast
2. Click on Pair Kelvo Link
3. Enter this PIN to continue</source>
        <translation>1. No Kelvo, clique em Kelvo &gt; Configurações &gt; Farcast
2. Clique em &quot;Parear Kelvo Link&quot;
3. Digite este PIN para continuar</translation>
    </message>
    <message>
        <source>Can&apos;t pair with Kelvo</source>
        <translation>Não foi possível parear com o Kelvo</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Dica:</translation>
    </message>
    <message>
        <source>To use the Kelvo Link app, this device needs to be paired with a computer running Kelvo.</source>
        <translation>Para usar o app Kelvo Link, este dispositivo precisa estar pareado com um computador que execute o Kelvo.</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Autorização negada</translation>
    </message>
    <message>
        <source>Remote Kelvo client is not logged in</source>
        <translation>O cliente Kelvo remoto não está conectado a uma conta</translation>
    </message>
    <message>
        <source>Remote Kelvo client is offline</source>
        <translation>O cliente Kelvo remoto está offline</translation>
    </message>
    <message>
        <source>Remote Kelvo client is currently authorizing another device</source>
        <translation>O cliente Kelvo remoto está autorizando outro dispositivo</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>O tempo de autorização se esgotou</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to Kelvo servers</source>
        <translation>Não foi possível conectar aos servidores do Kelvo</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Erro desconhecido</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.</source>
        <translation>Nenhum computador com o Kelvo em execução foi encontrado. Use o botão &quot;Outro computador&quot; para parear com o seu computador.</translation>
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
        <translation>Digite um PIN numérico para se conectar ao computador remoto</translation>
    </message>
    <message>
        <source>To update security code: Kelvo &gt; Settings &gt; Farcast &gt; Set PIN</source>
        <translation>Para alterar o código de segurança: Kelvo &gt; Configurações &gt; Farcast &gt; Definir PIN</translation>
    </message>
    <message>
        <source>Can&apos;t connect to %1</source>
        <translation>Não foi possível conectar a %1</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Conectando…</translation>
    </message>
    <message>
        <source>Connecting to %1</source>
        <translation>Conectando a %1</translation>
    </message>
    <message>
        <source>Updating game...</source>
        <translation>Atualizando o jogo…</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Pareamento</translation>
    </message>
    <message>
        <source>Enter the following code into Kelvo running on %1.</source>
        <translation>Digite o código a seguir no Kelvo em %1.</translation>
    </message>
    <message>
        <source>Testing Network</source>
        <translation>Testando a rede</translation>
    </message>
    <message>
        <source>Testing connection to %1 at %2 Mb/s</source>
        <translation>Testando a conexão com %1 a %2 Mbit/s</translation>
    </message>
    <message>
        <source>Network Test Failed</source>
        <translation>Falha no teste de rede</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to %1 on port %2</source>
        <translation>Não foi possível conectar a %1 na porta %2</translation>
    </message>
    <message>
        <source>Network Test Complete</source>
        <translation>Teste de rede concluído</translation>
    </message>
    <message>
        <source>Your network may have trouble streaming. Would you like to optimize your streaming settings for low bandwidth?

You can customize your settings anytime.</source>
        <translation>Sua rede pode ter problemas com o streaming. Deseja otimizar as configurações de streaming para baixa largura de banda?

Você pode personalizar as configurações a qualquer momento.</translation>
    </message>
    <message>
        <source>Your network is great for streaming. Would you like to optimize your streaming settings for high quality?

You can customize your settings anytime.</source>
        <translation>Sua rede é ótima para streaming. Deseja otimizar as configurações de streaming para alta qualidade?

Você pode personalizar as configurações a qualquer momento.</translation>
    </message>
    <message>
        <source>Streaming bandwidth test successful up to %1 Mb/s</source>
        <translation>Teste de largura de banda bem-sucedido até %1 Mbit/s</translation>
    </message>
    <message>
        <source>Your network looks like it will work well with Kelvo Link.</source>
        <translation>Parece que sua rede funcionará bem com o Kelvo Link.</translation>
    </message>
    <message>
        <source>Your network may have some quality issues but looks like it will work streaming casual games.</source>
        <translation>Sua rede pode ter alguns problemas de qualidade, mas parece adequada para o streaming de jogos casuais.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please use a wired network for the best experience.</source>
        <translation>Sua rede pode não funcionar bem com o Kelvo Link. Use uma rede cabeada para ter a melhor experiência.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please make sure you&apos;re using a 5 GHz network and are close to the wireless router.</source>
        <translation>Sua rede pode não funcionar bem com o Kelvo Link. Verifique se você está usando uma rede de 5 GHz e se está perto do roteador sem fio.</translation>
    </message>
    <message>
        <source>(%1% frame loss, %2ms network variance)</source>
        <translation>(%1% de perda de quadros, %2 ms de variação de rede)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancelar</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Autorização negada</translation>
    </message>
    <message>
        <source>Kelvo client is not logged in</source>
        <translation>O cliente Kelvo não está conectado a uma conta</translation>
    </message>
    <message>
        <source>Kelvo client is offline</source>
        <translation>O cliente Kelvo está offline</translation>
    </message>
    <message>
        <source>Kelvo client is currently authorizing another device</source>
        <translation>O cliente Kelvo está autorizando outro dispositivo</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>O tempo de autorização se esgotou</translation>
    </message>
    <message>
        <source>Streaming canceled on the remote computer</source>
        <translation>Streaming cancelado no computador remoto</translation>
    </message>
    <message>
        <source>Streaming is disabled in the settings on the remote computer</source>
        <translation>O streaming está desativado nas configurações do computador remoto</translation>
    </message>
    <message>
        <source>Streaming requires additional driver installation.

Please follow the Kelvo prompts on the remote computer.</source>
        <translation>O streaming requer a instalação de drivers adicionais.

Siga as instruções do Kelvo no computador remoto.</translation>
    </message>
    <message>
        <source>The screen is locked on the remote computer</source>
        <translation>A tela do computador remoto está bloqueada</translation>
    </message>
    <message>
        <source>Kelvo client is currently broadcasting a video stream</source>
        <translation>O cliente Kelvo está transmitindo um vídeo</translation>
    </message>
    <message>
        <source>Kelvo client is currently in VR mode</source>
        <translation>O cliente Kelvo está no modo RV</translation>
    </message>
    <message>
        <source>Kelvo Link Anywhere is not currently available</source>
        <translation>O Kelvo Link Anywhere não está disponível no momento</translation>
    </message>
    <message>
        <source>Couldn&apos;t start streaming on the remote computer</source>
        <translation>Não foi possível iniciar o streaming no computador remoto</translation>
    </message>
    <message>
        <source>Quick launch isn&apos;t possible.

Start streaming normally and then launch the game from Kelvo.</source>
        <translation>Não é possível usar a inicialização rápida.

Inicie o streaming normalmente e depois abra o jogo pelo Kelvo.</translation>
    </message>
    <message>
        <source>Please make sure it is turned on and Kelvo is running.</source>
        <translation>Verifique se ele está ligado e se o Kelvo está em execução.</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Erro desconhecido</translation>
    </message>
    <message>
        <source>Bummer...</source>
        <translation>Que pena…</translation>
    </message>
    <message>
        <source>Oh snap!</source>
        <translation>Eita!</translation>
    </message>
    <message>
        <source>Darn...</source>
        <translation>Poxa…</translation>
    </message>
    <message>
        <source>Okay...</source>
        <translation>Bom…</translation>
    </message>
    <message>
        <source>Hmm...</source>
        <translation>Hum…</translation>
    </message>
    <message>
        <source>Not bad...</source>
        <translation>Nada mal…</translation>
    </message>
    <message>
        <source>Fantastic!</source>
        <translation>Fantástico!</translation>
    </message>
    <message>
        <source>Awesome!</source>
        <translation>Incrível!</translation>
    </message>
    <message>
        <source>Great!</source>
        <translation>Ótimo!</translation>
    </message>
    <message>
        <source>The session key file could not be written to %1.</source>
        <translation>Não foi possível gravar o arquivo da chave de sessão em %1.</translation>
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
        <translation>Xis</translation>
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
        <translation>Quadrado</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Triangle</source>
        <translation>Triângulo</translation>
    </message>
    <message>
        <source>Back or Menu Button</source>
        <translation>Botão Voltar ou Menu</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Botão Guia</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Botão Start</translation>
    </message>
    <message>
        <source>Left Thumbstick Button</source>
        <translation>Botão do analógico esquerdo</translation>
    </message>
    <message>
        <source>Right Thumbstick Button</source>
        <translation>Botão do analógico direito</translation>
    </message>
    <message>
        <source>Left Shoulder Button</source>
        <translation>Botão superior esquerdo</translation>
    </message>
    <message>
        <source>Right Shoulder Button</source>
        <translation>Botão superior direito</translation>
    </message>
    <message>
        <source>D-Pad (Up)</source>
        <translation>Direcional (cima)</translation>
    </message>
    <message>
        <source>D-Pad (Down)</source>
        <translation>Direcional (baixo)</translation>
    </message>
    <message>
        <source>D-Pad (Left)</source>
        <translation>Direcional (esquerda)</translation>
    </message>
    <message>
        <source>D-Pad (Right)</source>
        <translation>Direcional (direita)</translation>
    </message>
    <message>
        <source>Extra Button</source>
        <translation>Botão extra</translation>
    </message>
    <message>
        <source>Primary Right Paddle</source>
        <translation>Pá traseira direita principal</translation>
    </message>
    <message>
        <source>Primary Left Paddle</source>
        <translation>Pá traseira esquerda principal</translation>
    </message>
    <message>
        <source>Secondary Right Paddle</source>
        <translation>Pá traseira direita secundária</translation>
    </message>
    <message>
        <source>Secondary Left Paddle</source>
        <translation>Pá traseira esquerda secundária</translation>
    </message>
    <message>
        <source>Left Thumbstick (Left)</source>
        <translation>Analógico esquerdo (esquerda)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Right)</source>
        <translation>Analógico esquerdo (direita)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Up)</source>
        <translation>Analógico esquerdo (cima)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Down)</source>
        <translation>Analógico esquerdo (baixo)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Left)</source>
        <translation>Analógico direito (esquerda)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Right)</source>
        <translation>Analógico direito (direita)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Up)</source>
        <translation>Analógico direito (cima)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Down)</source>
        <translation>Analógico direito (baixo)</translation>
    </message>
    <message>
        <source>Left Trigger</source>
        <translation>Gatilho esquerdo</translation>
    </message>
    <message>
        <source>Right Trigger</source>
        <translation>Gatilho direito</translation>
    </message>
    <message>
        <source>Controller Settings</source>
        <translation>Configurações do controle</translation>
    </message>
    <message>
        <source>Select a controller</source>
        <translation>Selecione um controle</translation>
    </message>
    <message>
        <source>No controllers connected</source>
        <translation>Nenhum controle conectado</translation>
    </message>
    <message>
        <source>Pair Controller</source>
        <translation>Parear controle</translation>
    </message>
    <message>
        <source>Test Controller</source>
        <translation>Testar controle</translation>
    </message>
    <message>
        <source>Setup Controller</source>
        <translation>Configurar controle</translation>
    </message>
    <message>
        <source>Pair a Kelvo Controller</source>
        <translation>Parear um Kelvo Controller</translation>
    </message>
    <message>
        <source>Pair other controllers</source>
        <translation>Parear outros controles</translation>
    </message>
    <message>
        <source>Pair Kelvo Controller</source>
        <translation>Parear Kelvo Controller</translation>
    </message>
    <message>
        <source>To pair via Bluetooth, turn off your Kelvo Controller by pressing and holding the Kelvo button.</source>
        <translation>Para parear via Bluetooth, desligue o seu Kelvo Controller mantendo pressionado o botão Kelvo.</translation>
    </message>
    <message>
        <source>Then turn it on while holding the Kelvo + B + R1 buttons for about 4 seconds until the controller chimes. The LED will rapidly blink with double blue pulses to indicate it is ready to pair.</source>
        <translation>Em seguida, ligue-o mantendo pressionados os botões Kelvo + B + R1 por cerca de 4 segundos, até o controle emitir um som. O LED piscará rapidamente com pulsos azuis duplos para indicar que está pronto para parear.</translation>
    </message>
    <message>
        <source>Go to your device&apos;s Bluetooth settings and find the Kelvo Controller. It will identify itself as &apos;Kelvo Ctrl (BT) FXA...&apos;</source>
        <translation>Abra as configurações de Bluetooth do seu dispositivo e procure o Kelvo Controller. Ele aparecerá como &apos;Kelvo Ctrl (BT) FXA...&apos;</translation>
    </message>
    <message>
        <source>Pair Game Controller</source>
        <translation>Parear controle de jogo</translation>
    </message>
    <message>
        <source>Please refer to your controller&apos;s instructions to learn how to pair it with your device.</source>
        <translation>Consulte as instruções do seu controle para saber como pareá-lo com o seu dispositivo.</translation>
    </message>
    <message>
        <source>This may include putting your controller into pairing mode, going to your device&apos;s Bluetooth settings, and connecting to the controller.</source>
        <translation>Normalmente é preciso colocar o controle no modo de pareamento, abrir as configurações de Bluetooth do dispositivo e conectar-se ao controle.</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Dica:</translation>
    </message>
    <message>
        <source>The Kelvo Link app works with Kelvo Controllers as well as any other Bluetooth gamepad that is compatible with your device.</source>
        <translation>O app Kelvo Link funciona com os Kelvo Controller e com qualquer outro controle Bluetooth compatível com o seu dispositivo.</translation>
    </message>
    <message>
        <source>Controllers reset</source>
        <translation>Controles redefinidos</translation>
    </message>
    <message>
        <source>Controller mappings have been reset to default.</source>
        <translation>Os mapeamentos dos controles foram redefinidos para o padrão.</translation>
    </message>
    <message>
        <source>Test mapping for %1</source>
        <translation>Testar mapeamento de %1</translation>
    </message>
    <message>
        <source>Setup mapping for %1</source>
        <translation>Configurar mapeamento de %1</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Pular</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Voltar</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Recomeçar</translation>
    </message>
    <message>
        <source>Currently binding: %1</source>
        <translation>Atribuindo: %1</translation>
    </message>
    <message>
        <source>Press %1 twice to end the test</source>
        <translation>Pressione %1 duas vezes para encerrar o teste</translation>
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
        <translation>Jogue via streaming os jogos do seu computador com o Kelvo.</translation>
    </message>
    <message>
        <source>Start Playing</source>
        <translation>Começar a jogar</translation>
    </message>
    <message>
        <source>Warning: Unsupported Device</source>
        <translation>Aviso: dispositivo não compatível</translation>
    </message>
    <message>
        <source>This device (%1) doesn&apos;t have the network performance to stream Kelvo games.</source>
        <translation>Este dispositivo (%1) não tem o desempenho de rede necessário para fazer streaming de jogos do Kelvo.</translation>
    </message>
    <message>
        <source>Warning: Unknown Device</source>
        <translation>Aviso: dispositivo desconhecido</translation>
    </message>
    <message>
        <source>Kelvo Link performance hasn&apos;t been verified on this device (%1), so it may not perform well.</source>
        <translation>O desempenho do Kelvo Link não foi verificado neste dispositivo (%1), então ele pode não funcionar bem.</translation>
    </message>
    <message>
        <source>Checking...</source>
        <translation>Verificando…</translation>
    </message>
    <message>
        <source>No Controller Detected</source>
        <translation>Nenhum controle detectado</translation>
    </message>
    <message>
        <source>Network Test Ready</source>
        <translation>Teste de rede disponível</translation>
    </message>
    <message>
        <source>Unsupported</source>
        <translation>Não compatível</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Desativado</translation>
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
        <translation>Farcast ativo</translation>
    </message>
    <message>
        <source>Game in progress</source>
        <translation>Jogo em andamento</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>Indisponível</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Offline</translation>
    </message>
    <message>
        <source>Kelvo Unavailable</source>
        <translation>Kelvo indisponível</translation>
    </message>
    <message>
        <source>Slow Connection</source>
        <translation>Conexão lenta</translation>
    </message>
    <message>
        <source>Fair Connection</source>
        <translation>Conexão razoável</translation>
    </message>
    <message>
        <source>Good Connection</source>
        <translation>Conexão boa</translation>
    </message>
    <message>
        <source>No computer selected</source>
        <translation>Nenhum computador selecionado</translation>
    </message>
    <message>
        <source>Network test not run</source>
        <translation>Teste de rede não executado</translation>
    </message>
    <message>
        <source>This device&apos;s id could not be read, so it has a new one. Every computer it was paired with must be paired again.</source>
        <translation>Não foi possível ler o ID deste dispositivo, então ele recebeu um novo. Todos os computadores com que estava pareado precisam ser pareados de novo.</translation>
    </message>
    <message>
        <source>The old file is kept as %1.</source>
        <translation>O arquivo antigo foi mantido como %1.</translation>
    </message>
    <message>
        <source>Pairing Needed Again</source>
        <translation>É preciso parear de novo</translation>
    </message>
</context>
<context>
    <name>CPanelPlaceholder</name>
    <message>
        <source>Panel %1</source>
        <translation>Painel %1</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>Começar</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Voltar</translation>
    </message>
</context>
<context>
    <name>CPanelSettings</name>
    <message>
        <source>Computer</source>
        <translation>Computador</translation>
    </message>
    <message>
        <source>Controller</source>
        <translation>Controle</translation>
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
        <translation>Configurações</translation>
    </message>
</context>
<context>
    <name>CPanelStreaming</name>
    <message>
        <source>Streaming Settings</source>
        <translation>Configurações de streaming</translation>
    </message>
    <message>
        <source>Customize</source>
        <translation>Personalizar</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Teste de rede</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Desfazer</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Dica:</translation>
    </message>
    <message>
        <source>Fast optimizes for low latency and high framerate over visual quality and is useful for fast paced games.

Beautiful optimizes for visual quality over responsiveness and is useful for casual games.

Balanced tries to maintain good visual quality while keeping high framerate and low latency.

You can adjust these settings while streaming by going to the Kelvo Farcast settings or opening the Kelvo game overlay.</source>
        <translation>&quot;Rápido&quot; prioriza a baixa latência e a alta taxa de quadros em vez da qualidade visual e é indicado para jogos de ritmo acelerado.

&quot;Bonito&quot; prioriza a qualidade visual em vez da resposta e é indicado para jogos casuais.

&quot;Equilibrado&quot; tenta manter uma boa qualidade visual com alta taxa de quadros e baixa latência.

Você pode ajustar essas configurações durante o streaming nas configurações do Farcast no Kelvo ou abrindo o overlay de jogo do Kelvo.</translation>
    </message>
    <message>
        <source>Microphone unavailable</source>
        <translation>Microfone indisponível</translation>
    </message>
    <message>
        <source>The microphone isn&apos;t available, disabling microphone streaming.</source>
        <translation>O microfone não está disponível; o streaming do microfone será desativado.</translation>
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
        <translation>Desativado</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Ativado</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Vídeo</translation>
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
        <translation>Áudio</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Estéreo</translation>
    </message>
    <message>
        <source>Quadraphonic (2 front, 2 rear)</source>
        <translation>Quadrifônico (2 frontais, 2 traseiros)</translation>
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
        <translation>Microfone</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Controles</translation>
    </message>
    <message>
        <source>Window Mode</source>
        <translation>Modo de janela</translation>
    </message>
    <message>
        <source>Fullscreen</source>
        <translation>Tela cheia</translation>
    </message>
    <message>
        <source>Windowed</source>
        <translation>Janela</translation>
    </message>
    <message>
        <source>Game Shortcuts</source>
        <translation>Atalhos de jogos</translation>
    </message>
    <message>
        <source>Launch Mode</source>
        <translation>Modo de inicialização</translation>
    </message>
    <message>
        <source>Lounge View</source>
        <translation>Modo Sala</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>Área de trabalho</translation>
    </message>
    <message>
        <source>Bandwidth Limit</source>
        <translation>Limite de largura de banda</translation>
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
        <translation>Ilimitado</translation>
    </message>
    <message>
        <source>Framerate Limit</source>
        <translation>Limite de quadros</translation>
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
        <translation>Limite de resolução</translation>
    </message>
    <message>
        <source>Performance Overlay</source>
        <translation>Overlay de desempenho</translation>
    </message>
    <message>
        <source>Show Icons</source>
        <translation>Mostrar ícones</translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation>Mostrar detalhes</translation>
    </message>
    <message>
        <source>Controller Overlay</source>
        <translation>Overlay do controle</translation>
    </message>
    <message>
        <source>Default Button</source>
        <translation>Botão padrão</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Botão Start</translation>
    </message>
    <message>
        <source>Back Button</source>
        <translation>Botão Voltar</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Botão Guia</translation>
    </message>
    <message>
        <source>Y Button</source>
        <translation>Botão Y</translation>
    </message>
    <message>
        <source>Hardware Decoding</source>
        <translation>Decodificação por hardware</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>Indisponível</translation>
    </message>
    <message>
        <source>HEVC Video</source>
        <translation>Vídeo HEVC</translation>
    </message>
    <message>
        <source>AV1 Video</source>
        <translation>Vídeo AV1</translation>
    </message>
    <message>
        <source>Low Latency Networking</source>
        <translation>Rede de baixa latência</translation>
    </message>
    <message>
        <source>Audio Buffer Size</source>
        <translation>Tamanho do buffer de áudio</translation>
    </message>
    <message>
        <source>Unspecified</source>
        <translation>Não especificado</translation>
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
        <translation>Áudio sem compressão</translation>
    </message>
    <message>
        <source>Automatic (enabled)</source>
        <translation>Automático (ativado)</translation>
    </message>
    <message>
        <source>My Devices</source>
        <translation>Meus dispositivos</translation>
    </message>
    <message>
        <source>All Devices</source>
        <translation>Todos os dispositivos</translation>
    </message>
    <message>
        <source>Allow Direct Connection</source>
        <translation>Permitir conexão direta</translation>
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
        <translation>Mudar para a versão beta</translation>
    </message>
    <message>
        <source>Switch to public build</source>
        <translation>Mudar para a versão pública</translation>
    </message>
    <message>
        <source>Send feedback to %1</source>
        <translation>Envie comentários para %1</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Suporte</translation>
    </message>
    <message>
        <source>Improving Wireless</source>
        <translation>Melhorar a rede sem fio</translation>
    </message>
    <message>
        <source>Troubleshooting</source>
        <translation>Solução de problemas</translation>
    </message>
    <message>
        <source>Community</source>
        <translation>Comunidade</translation>
    </message>
    <message>
        <source>Troubleshoot your device and connect with Kelvo Link users:
%1
</source>
        <translation>Resolva problemas do seu dispositivo e converse com outros usuários do Kelvo Link:
%1
</translation>
    </message>
    <message>
        <source>Or, simply scan this QR code below with your mobile device:</source>
        <translation>Ou simplesmente escaneie o código QR abaixo com o seu dispositivo móvel:</translation>
    </message>
    <message>
        <source>Kelvo Link version %1</source>
        <translation>Kelvo Link versão %1</translation>
    </message>
    <message>
        <source>No support site set</source>
        <translation>Nenhum site de suporte definido</translation>
    </message>
    <message>
        <source>This link has no address yet. Name the support site as %1 in %2.</source>
        <translation>Este link ainda não tem endereço. Informe o site de suporte como %1 em %2.</translation>
    </message>
</context>
<context>
    <name>CPanelVirtualHere</name>
    <message>
        <source>VirtualHere Settings</source>
        <translation>Configurações do VirtualHere</translation>
    </message>
    <message>
        <source>USB devices such as racing wheels and joysticks can be shared directly with the remote computer using the third party product VirtualHere, available for purchase in the Kelvo Store.</source>
        <translation>Dispositivos USB, como volantes e joysticks, podem ser compartilhados diretamente com o computador remoto usando o VirtualHere, um produto de terceiros disponível para compra na Kelvo Store.</translation>
    </message>
    <message>
        <source>There are no USB devices plugged in.</source>
        <translation>Não há dispositivos USB conectados.</translation>
    </message>
    <message>
        <source>Ignored</source>
        <translation>Ignorado</translation>
    </message>
    <message>
        <source>Shared</source>
        <translation>Compartilhado</translation>
    </message>
</context>
<context>
    <name>CPanelWelcome</name>
    <message>
        <source>Welcome to Kelvo Link</source>
        <translation>Boas-vindas ao Kelvo Link</translation>
    </message>
    <message>
        <source>Stream games from your computer with Kelvo.</source>
        <translation>Jogue via streaming os jogos do seu computador com o Kelvo.</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>Começar</translation>
    </message>
</context>
<context>
    <name>CPresetWidget</name>
    <message>
        <source>Default</source>
        <translation>Padrão</translation>
    </message>
    <message>
        <source>Enhanced 1080p</source>
        <translation>1080p aprimorado</translation>
    </message>
    <message>
        <source>Enhanced 4K</source>
        <translation>4K aprimorado</translation>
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
        <translation>Controle por toque</translation>
    </message>
</context>
</TS>
