<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="ru_RU" sourcelanguage="en_US">
<context>
    <name>CHostEntry</name>
    <message>
        <source>Done</source>
        <translation>Готово</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>CPINEntry</name>
    <message>
        <source>Done</source>
        <translation>Готово</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
</context>
<context>
    <name>CPanelComputers</name>
    <message>
        <source>Scanning for Computers</source>
        <translation>Поиск компьютеров</translation>
    </message>
    <message>
        <source>Scanning for computers running Kelvo...</source>
        <translation>Поиск компьютеров с запущенным Kelvo…</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Пропустить</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Проверка сети</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>Искать снова</translation>
    </message>
    <message>
        <source>Other Computer</source>
        <translation>Другой компьютер</translation>
    </message>
    <message>
        <source>Connect to Computer</source>
        <translation>Подключение к компьютеру</translation>
    </message>
    <message>
        <source>Computer Settings</source>
        <translation>Настройки компьютера</translation>
    </message>
    <message>
        <source>Select a computer</source>
        <translation>Выберите компьютер</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.

Visit %1 for help.</source>
        <translation>Компьютеры с запущенным Kelvo не найдены. Нажмите кнопку «Другой компьютер», чтобы выполнить сопряжение со своим компьютером.

Справка: %1</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Сопряжение</translation>
    </message>
    <message>
        <source>Connecting to Kelvo...</source>
        <translation>Подключение к Kelvo…</translation>
    </message>
    <message>
        <source>Waiting for PIN...</source>
        <translation>Ожидание PIN-кода…</translation>
    </message>
    <message>
        <source>1. Go to Kelvo and click Kelvo &gt; Settings &gt; Farcast
2. Click on Pair Kelvo Link
3. Enter this PIN to continue</source>
        <translation>1. В Kelvo выберите Kelvo &gt; Настройки &gt; Farcast
2. Нажмите «Сопряжение с Kelvo Link»
3. Введите этот PIN-код, чтобы продолжить</translation>
    </message>
    <message>
        <source>Can&apos;t pair with Kelvo</source>
        <translation>Не удалось выполнить сопряжение с Kelvo</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Совет:</translation>
    </message>
    <message>
        <source>To use the Kelvo Link app, this device needs to be paired with a computer running Kelvo.</source>
        <translation>Чтобы пользоваться приложением Kelvo Link, это устройство нужно сопрячь с компьютером, на котором запущен Kelvo.</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>В авторизации отказано</translation>
    </message>
    <message>
        <source>Remote Kelvo client is not logged in</source>
        <translation>Удалённый клиент Kelvo не выполнил вход</translation>
    </message>
    <message>
        <source>Remote Kelvo client is offline</source>
        <translation>Удалённый клиент Kelvo не в сети</translation>
    </message>
    <message>
        <source>Remote Kelvo client is currently authorizing another device</source>
        <translation>Удалённый клиент Kelvo сейчас авторизует другое устройство</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Время ожидания авторизации истекло</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to Kelvo servers</source>
        <translation>Не удалось подключиться к серверам Kelvo</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Неизвестная ошибка</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.</source>
        <translation>Компьютеры с запущенным Kelvo не найдены. Нажмите кнопку «Другой компьютер», чтобы выполнить сопряжение со своим компьютером.</translation>
    </message>
</context>
<context>
    <name>CPanelConnect</name>
    <message>
        <source>Connect</source>
        <translation>Подключиться</translation>
    </message>
    <message>
        <source>Enter a numeric PIN to connect to the remote computer</source>
        <translation>Введите цифровой PIN-код для подключения к удалённому компьютеру</translation>
    </message>
    <message>
        <source>To update security code: Kelvo &gt; Settings &gt; Farcast &gt; Set PIN</source>
        <translation>Изменить код безопасности: Kelvo &gt; Настройки &gt; Farcast &gt; Задать PIN-код</translation>
    </message>
    <message>
        <source>Can&apos;t connect to %1</source>
        <translation>Не удалось подключиться к %1</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Подключение…</translation>
    </message>
    <message>
        <source>Connecting to %1</source>
        <translation>Подключение к %1</translation>
    </message>
    <message>
        <source>Updating game...</source>
        <translation>Обновление игры…</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Сопряжение</translation>
    </message>
    <message>
        <source>Enter the following code into Kelvo running on %1.</source>
        <translation>Введите следующий код в Kelvo на компьютере %1.</translation>
    </message>
    <message>
        <source>Testing Network</source>
        <translation>Проверка сети</translation>
    </message>
    <message>
        <source>Testing connection to %1 at %2 Mb/s</source>
        <translation>Проверка подключения к %1 на скорости %2 Мбит/с</translation>
    </message>
    <message>
        <source>Network Test Failed</source>
        <translation>Проверка сети не удалась</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to %1 on port %2</source>
        <translation>Не удалось подключиться к %1 через порт %2</translation>
    </message>
    <message>
        <source>Network Test Complete</source>
        <translation>Проверка сети завершена</translation>
    </message>
    <message>
        <source>Your network may have trouble streaming. Would you like to optimize your streaming settings for low bandwidth?

You can customize your settings anytime.</source>
        <translation>С вашей сетью могут возникнуть проблемы при трансляции. Оптимизировать настройки трансляции для низкой пропускной способности?

Настройки можно изменить в любое время.</translation>
    </message>
    <message>
        <source>Your network is great for streaming. Would you like to optimize your streaming settings for high quality?

You can customize your settings anytime.</source>
        <translation>Ваша сеть отлично подходит для трансляции. Оптимизировать настройки трансляции для высокого качества?

Настройки можно изменить в любое время.</translation>
    </message>
    <message>
        <source>Streaming bandwidth test successful up to %1 Mb/s</source>
        <translation>Проверка пропускной способности пройдена до %1 Мбит/с</translation>
    </message>
    <message>
        <source>Your network looks like it will work well with Kelvo Link.</source>
        <translation>Похоже, ваша сеть будет хорошо работать с Kelvo Link.</translation>
    </message>
    <message>
        <source>Your network may have some quality issues but looks like it will work streaming casual games.</source>
        <translation>В вашей сети возможны проблемы с качеством, но для трансляции казуальных игр её, скорее всего, хватит.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please use a wired network for the best experience.</source>
        <translation>Ваша сеть может плохо работать с Kelvo Link. Для наилучшего результата используйте проводную сеть.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please make sure you&apos;re using a 5 GHz network and are close to the wireless router.</source>
        <translation>Ваша сеть может плохо работать с Kelvo Link. Убедитесь, что вы используете сеть 5 ГГц и находитесь рядом с беспроводным маршрутизатором.</translation>
    </message>
    <message>
        <source>(%1% frame loss, %2ms network variance)</source>
        <translation>(потеря кадров: %1%, колебания задержки сети: %2 мс)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>В авторизации отказано</translation>
    </message>
    <message>
        <source>Kelvo client is not logged in</source>
        <translation>Клиент Kelvo не выполнил вход</translation>
    </message>
    <message>
        <source>Kelvo client is offline</source>
        <translation>Клиент Kelvo не в сети</translation>
    </message>
    <message>
        <source>Kelvo client is currently authorizing another device</source>
        <translation>Клиент Kelvo сейчас авторизует другое устройство</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Время ожидания авторизации истекло</translation>
    </message>
    <message>
        <source>Streaming canceled on the remote computer</source>
        <translation>Трансляция отменена на удалённом компьютере</translation>
    </message>
    <message>
        <source>Streaming is disabled in the settings on the remote computer</source>
        <translation>Трансляция отключена в настройках удалённого компьютера</translation>
    </message>
    <message>
        <source>Streaming requires additional driver installation.

Please follow the Kelvo prompts on the remote computer.</source>
        <translation>Для трансляции нужно установить дополнительные драйверы.

Следуйте указаниям Kelvo на удалённом компьютере.</translation>
    </message>
    <message>
        <source>The screen is locked on the remote computer</source>
        <translation>Экран удалённого компьютера заблокирован</translation>
    </message>
    <message>
        <source>Kelvo client is currently broadcasting a video stream</source>
        <translation>Клиент Kelvo сейчас ведёт видеотрансляцию</translation>
    </message>
    <message>
        <source>Kelvo client is currently in VR mode</source>
        <translation>Клиент Kelvo сейчас в режиме VR</translation>
    </message>
    <message>
        <source>Kelvo Link Anywhere is not currently available</source>
        <translation>Kelvo Link Anywhere сейчас недоступен</translation>
    </message>
    <message>
        <source>Couldn&apos;t start streaming on the remote computer</source>
        <translation>Не удалось начать трансляцию на удалённом компьютере</translation>
    </message>
    <message>
        <source>Quick launch isn&apos;t possible.

Start streaming normally and then launch the game from Kelvo.</source>
        <translation>Быстрый запуск невозможен.

Начните трансляцию обычным способом, а затем запустите игру из Kelvo.</translation>
    </message>
    <message>
        <source>Please make sure it is turned on and Kelvo is running.</source>
        <translation>Убедитесь, что компьютер включён и Kelvo запущен.</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Неизвестная ошибка</translation>
    </message>
    <message>
        <source>Bummer...</source>
        <translation>Обидно…</translation>
    </message>
    <message>
        <source>Oh snap!</source>
        <translation>Ой-ой!</translation>
    </message>
    <message>
        <source>Darn...</source>
        <translation>Эх…</translation>
    </message>
    <message>
        <source>Okay...</source>
        <translation>Ну что ж…</translation>
    </message>
    <message>
        <source>Hmm...</source>
        <translation>Хм…</translation>
    </message>
    <message>
        <source>Not bad...</source>
        <translation>Неплохо…</translation>
    </message>
    <message>
        <source>Fantastic!</source>
        <translation>Фантастика!</translation>
    </message>
    <message>
        <source>Awesome!</source>
        <translation>Потрясающе!</translation>
    </message>
    <message>
        <source>Great!</source>
        <translation>Отлично!</translation>
    </message>
    <message>
        <source>The session key file could not be written to %1.</source>
        <translation>Не удалось записать файл ключа сеанса в %1.</translation>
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
        <translation>Крест</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>Круг</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>Square</source>
        <translation>Квадрат</translation>
    </message>
    <message>
        <source>Y</source>
        <translation>Y</translation>
    </message>
    <message>
        <source>Triangle</source>
        <translation>Треугольник</translation>
    </message>
    <message>
        <source>Back or Menu Button</source>
        <translation>Кнопка «Назад» или «Меню»</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Кнопка Guide</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Кнопка Start</translation>
    </message>
    <message>
        <source>Left Thumbstick Button</source>
        <translation>Кнопка левого стика</translation>
    </message>
    <message>
        <source>Right Thumbstick Button</source>
        <translation>Кнопка правого стика</translation>
    </message>
    <message>
        <source>Left Shoulder Button</source>
        <translation>Левый бампер</translation>
    </message>
    <message>
        <source>Right Shoulder Button</source>
        <translation>Правый бампер</translation>
    </message>
    <message>
        <source>D-Pad (Up)</source>
        <translation>Крестовина (вверх)</translation>
    </message>
    <message>
        <source>D-Pad (Down)</source>
        <translation>Крестовина (вниз)</translation>
    </message>
    <message>
        <source>D-Pad (Left)</source>
        <translation>Крестовина (влево)</translation>
    </message>
    <message>
        <source>D-Pad (Right)</source>
        <translation>Крестовина (вправо)</translation>
    </message>
    <message>
        <source>Extra Button</source>
        <translation>Дополнительная кнопка</translation>
    </message>
    <message>
        <source>Primary Right Paddle</source>
        <translation>Первый правый лепесток</translation>
    </message>
    <message>
        <source>Primary Left Paddle</source>
        <translation>Первый левый лепесток</translation>
    </message>
    <message>
        <source>Secondary Right Paddle</source>
        <translation>Второй правый лепесток</translation>
    </message>
    <message>
        <source>Secondary Left Paddle</source>
        <translation>Второй левый лепесток</translation>
    </message>
    <message>
        <source>Left Thumbstick (Left)</source>
        <translation>Левый стик (влево)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Right)</source>
        <translation>Левый стик (вправо)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Up)</source>
        <translation>Левый стик (вверх)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Down)</source>
        <translation>Левый стик (вниз)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Left)</source>
        <translation>Правый стик (влево)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Right)</source>
        <translation>Правый стик (вправо)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Up)</source>
        <translation>Правый стик (вверх)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Down)</source>
        <translation>Правый стик (вниз)</translation>
    </message>
    <message>
        <source>Left Trigger</source>
        <translation>Левый триггер</translation>
    </message>
    <message>
        <source>Right Trigger</source>
        <translation>Правый триггер</translation>
    </message>
    <message>
        <source>Controller Settings</source>
        <translation>Настройки контроллера</translation>
    </message>
    <message>
        <source>Select a controller</source>
        <translation>Выберите контроллер</translation>
    </message>
    <message>
        <source>No controllers connected</source>
        <translation>Контроллеры не подключены</translation>
    </message>
    <message>
        <source>Pair Controller</source>
        <translation>Сопрячь контроллер</translation>
    </message>
    <message>
        <source>Test Controller</source>
        <translation>Проверить контроллер</translation>
    </message>
    <message>
        <source>Setup Controller</source>
        <translation>Настроить контроллер</translation>
    </message>
    <message>
        <source>Pair a Kelvo Controller</source>
        <translation>Сопрячь Kelvo Controller</translation>
    </message>
    <message>
        <source>Pair other controllers</source>
        <translation>Сопрячь другие контроллеры</translation>
    </message>
    <message>
        <source>Pair Kelvo Controller</source>
        <translation>Сопряжение Kelvo Controller</translation>
    </message>
    <message>
        <source>To pair via Bluetooth, turn off your Kelvo Controller by pressing and holding the Kelvo button.</source>
        <translation>Чтобы выполнить сопряжение по Bluetooth, выключите Kelvo Controller, нажав и удерживая кнопку Kelvo.</translation>
    </message>
    <message>
        <source>Then turn it on while holding the Kelvo + B + R1 buttons for about 4 seconds until the controller chimes. The LED will rapidly blink with double blue pulses to indicate it is ready to pair.</source>
        <translation>Затем включите его, удерживая кнопки Kelvo + B + R1 около 4 секунд, пока контроллер не издаст звуковой сигнал. Индикатор начнёт быстро мигать двойными синими вспышками — это значит, что контроллер готов к сопряжению.</translation>
    </message>
    <message>
        <source>Go to your device&apos;s Bluetooth settings and find the Kelvo Controller. It will identify itself as &apos;Kelvo Ctrl (BT) FXA...&apos;</source>
        <translation>Откройте настройки Bluetooth на устройстве и найдите Kelvo Controller. Он будет отображаться как &apos;Kelvo Ctrl (BT) FXA...&apos;</translation>
    </message>
    <message>
        <source>Pair Game Controller</source>
        <translation>Сопряжение игрового контроллера</translation>
    </message>
    <message>
        <source>Please refer to your controller&apos;s instructions to learn how to pair it with your device.</source>
        <translation>О том, как выполнить сопряжение контроллера с устройством, см. в его инструкции.</translation>
    </message>
    <message>
        <source>This may include putting your controller into pairing mode, going to your device&apos;s Bluetooth settings, and connecting to the controller.</source>
        <translation>Обычно нужно перевести контроллер в режим сопряжения, открыть настройки Bluetooth на устройстве и подключиться к контроллеру.</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Совет:</translation>
    </message>
    <message>
        <source>The Kelvo Link app works with Kelvo Controllers as well as any other Bluetooth gamepad that is compatible with your device.</source>
        <translation>Приложение Kelvo Link работает с Kelvo Controller, а также с любым другим Bluetooth-геймпадом, совместимым с вашим устройством.</translation>
    </message>
    <message>
        <source>Controllers reset</source>
        <translation>Контроллеры сброшены</translation>
    </message>
    <message>
        <source>Controller mappings have been reset to default.</source>
        <translation>Назначения кнопок контроллеров сброшены к значениям по умолчанию.</translation>
    </message>
    <message>
        <source>Test mapping for %1</source>
        <translation>Проверка назначений: %1</translation>
    </message>
    <message>
        <source>Setup mapping for %1</source>
        <translation>Настройка назначений: %1</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Пропустить</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Назад</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Начать заново</translation>
    </message>
    <message>
        <source>Currently binding: %1</source>
        <translation>Назначается: %1</translation>
    </message>
    <message>
        <source>Press %1 twice to end the test</source>
        <translation>Нажмите %1 дважды, чтобы завершить тест</translation>
    </message>
</context>
<context>
    <name>CPanelDialog</name>
    <message>
        <source>OK</source>
        <translation>ОК</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отмена</translation>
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
        <translation>Играйте в игры со своего компьютера по трансляции Kelvo.</translation>
    </message>
    <message>
        <source>Start Playing</source>
        <translation>Играть</translation>
    </message>
    <message>
        <source>Warning: Unsupported Device</source>
        <translation>Внимание: устройство не поддерживается</translation>
    </message>
    <message>
        <source>This device (%1) doesn&apos;t have the network performance to stream Kelvo games.</source>
        <translation>Сетевой производительности этого устройства (%1) недостаточно для трансляции игр Kelvo.</translation>
    </message>
    <message>
        <source>Warning: Unknown Device</source>
        <translation>Внимание: неизвестное устройство</translation>
    </message>
    <message>
        <source>Kelvo Link performance hasn&apos;t been verified on this device (%1), so it may not perform well.</source>
        <translation>Работа Kelvo Link на этом устройстве (%1) не проверялась, поэтому оно может работать плохо.</translation>
    </message>
    <message>
        <source>Checking...</source>
        <translation>Проверка…</translation>
    </message>
    <message>
        <source>No Controller Detected</source>
        <translation>Контроллер не обнаружен</translation>
    </message>
    <message>
        <source>Network Test Ready</source>
        <translation>Проверка сети доступна</translation>
    </message>
    <message>
        <source>Unsupported</source>
        <translation>Не поддерживается</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Выключено</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>Заблокирован</translation>
    </message>
    <message>
        <source>VR Mode</source>
        <translation>Режим VR</translation>
    </message>
    <message>
        <source>Farcast active</source>
        <translation>Farcast активен</translation>
    </message>
    <message>
        <source>Game in progress</source>
        <translation>Идёт игра</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>Недоступен</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Не в сети</translation>
    </message>
    <message>
        <source>Kelvo Unavailable</source>
        <translation>Kelvo недоступен</translation>
    </message>
    <message>
        <source>Slow Connection</source>
        <translation>Медленное подключение</translation>
    </message>
    <message>
        <source>Fair Connection</source>
        <translation>Среднее подключение</translation>
    </message>
    <message>
        <source>Good Connection</source>
        <translation>Хорошее подключение</translation>
    </message>
    <message>
        <source>No computer selected</source>
        <translation>Компьютер не выбран</translation>
    </message>
    <message>
        <source>Network test not run</source>
        <translation>Проверка сети не проводилась</translation>
    </message>
    <message>
        <source>This device&apos;s id could not be read, so it has a new one. Every computer it was paired with must be paired again.</source>
        <translation>Не удалось прочитать идентификатор этого устройства, поэтому ему назначен новый. Со всеми компьютерами, с которыми оно было сопряжено, нужно выполнить сопряжение заново.</translation>
    </message>
    <message>
        <source>The old file is kept as %1.</source>
        <translation>Старый файл сохранён как %1.</translation>
    </message>
    <message>
        <source>Pairing Needed Again</source>
        <translation>Требуется повторное сопряжение</translation>
    </message>
</context>
<context>
    <name>CPanelPlaceholder</name>
    <message>
        <source>Panel %1</source>
        <translation>Панель %1</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>Начать</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Назад</translation>
    </message>
</context>
<context>
    <name>CPanelSettings</name>
    <message>
        <source>Computer</source>
        <translation>Компьютер</translation>
    </message>
    <message>
        <source>Controller</source>
        <translation>Контроллер</translation>
    </message>
    <message>
        <source>VirtualHere</source>
        <translation>VirtualHere</translation>
    </message>
    <message>
        <source>Streaming</source>
        <translation>Трансляция</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Настройки</translation>
    </message>
</context>
<context>
    <name>CPanelStreaming</name>
    <message>
        <source>Streaming Settings</source>
        <translation>Настройки трансляции</translation>
    </message>
    <message>
        <source>Customize</source>
        <translation>Настроить</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Проверка сети</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Отменить</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Совет:</translation>
    </message>
    <message>
        <source>Fast optimizes for low latency and high framerate over visual quality and is useful for fast paced games.

Beautiful optimizes for visual quality over responsiveness and is useful for casual games.

Balanced tries to maintain good visual quality while keeping high framerate and low latency.

You can adjust these settings while streaming by going to the Kelvo Farcast settings or opening the Kelvo game overlay.</source>
        <translation>«Быстро» ставит низкую задержку и высокую частоту кадров выше качества изображения — подходит для динамичных игр.

«Красиво» ставит качество изображения выше отзывчивости — подходит для казуальных игр.

«Сбалансированно» старается сохранить хорошее качество изображения при высокой частоте кадров и низкой задержке.

Эти настройки можно менять во время трансляции в настройках Farcast в Kelvo или в игровом оверлее Kelvo.</translation>
    </message>
    <message>
        <source>Microphone unavailable</source>
        <translation>Микрофон недоступен</translation>
    </message>
    <message>
        <source>The microphone isn&apos;t available, disabling microphone streaming.</source>
        <translation>Микрофон недоступен, трансляция микрофона отключается.</translation>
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
        <translation>Авто (%1x%2)</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Выключено</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Включено</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Видео</translation>
    </message>
    <message>
        <source>Fast</source>
        <translation>Быстро</translation>
    </message>
    <message>
        <source>Balanced</source>
        <translation>Сбалансированно</translation>
    </message>
    <message>
        <source>Beautiful</source>
        <translation>Красиво</translation>
    </message>
    <message>
        <source>Audio</source>
        <translation>Звук</translation>
    </message>
    <message>
        <source>Stereo</source>
        <translation>Стерео</translation>
    </message>
    <message>
        <source>Quadraphonic (2 front, 2 rear)</source>
        <translation>Квадрофония (2 передних, 2 задних)</translation>
    </message>
    <message>
        <source>5.1 Surround</source>
        <translation>Объёмный звук 5.1</translation>
    </message>
    <message>
        <source>7.1 Surround</source>
        <translation>Объёмный звук 7.1</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Микрофон</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Управление</translation>
    </message>
    <message>
        <source>Window Mode</source>
        <translation>Режим окна</translation>
    </message>
    <message>
        <source>Fullscreen</source>
        <translation>Полный экран</translation>
    </message>
    <message>
        <source>Windowed</source>
        <translation>В окне</translation>
    </message>
    <message>
        <source>Game Shortcuts</source>
        <translation>Ярлыки игр</translation>
    </message>
    <message>
        <source>Launch Mode</source>
        <translation>Режим запуска</translation>
    </message>
    <message>
        <source>Lounge View</source>
        <translation>Режим гостиной</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>Рабочий стол</translation>
    </message>
    <message>
        <source>Bandwidth Limit</source>
        <translation>Лимит пропускной способности</translation>
    </message>
    <message>
        <source>Automatic (recommended)</source>
        <translation>Авто (рекомендуется)</translation>
    </message>
    <message>
        <source>3 MBit/s</source>
        <translation>3 Мбит/с</translation>
    </message>
    <message>
        <source>5 MBit/s</source>
        <translation>5 Мбит/с</translation>
    </message>
    <message>
        <source>10 MBit/s</source>
        <translation>10 Мбит/с</translation>
    </message>
    <message>
        <source>15 MBit/s</source>
        <translation>15 Мбит/с</translation>
    </message>
    <message>
        <source>20 MBit/s</source>
        <translation>20 Мбит/с</translation>
    </message>
    <message>
        <source>25 MBit/s</source>
        <translation>25 Мбит/с</translation>
    </message>
    <message>
        <source>30 MBit/s</source>
        <translation>30 Мбит/с</translation>
    </message>
    <message>
        <source>40 MBit/s</source>
        <translation>40 Мбит/с</translation>
    </message>
    <message>
        <source>50 MBit/s</source>
        <translation>50 Мбит/с</translation>
    </message>
    <message>
        <source>75 MBit/s</source>
        <translation>75 Мбит/с</translation>
    </message>
    <message>
        <source>100 MBit/s</source>
        <translation>100 Мбит/с</translation>
    </message>
    <message>
        <source>Unlimited</source>
        <translation>Без ограничений</translation>
    </message>
    <message>
        <source>Framerate Limit</source>
        <translation>Лимит частоты кадров</translation>
    </message>
    <message>
        <source>30 FPS</source>
        <translation>30 кадр/с</translation>
    </message>
    <message>
        <source>50 FPS</source>
        <translation>50 кадр/с</translation>
    </message>
    <message>
        <source>59.94 FPS</source>
        <translation>59,94 кадр/с</translation>
    </message>
    <message>
        <source>60 FPS</source>
        <translation>60 кадр/с</translation>
    </message>
    <message>
        <source>90 FPS</source>
        <translation>90 кадр/с</translation>
    </message>
    <message>
        <source>120 FPS</source>
        <translation>120 кадр/с</translation>
    </message>
    <message>
        <source>144 FPS</source>
        <translation>144 кадр/с</translation>
    </message>
    <message>
        <source>240 FPS</source>
        <translation>240 кадр/с</translation>
    </message>
    <message>
        <source>Resolution Limit</source>
        <translation>Лимит разрешения</translation>
    </message>
    <message>
        <source>Performance Overlay</source>
        <translation>Оверлей производительности</translation>
    </message>
    <message>
        <source>Show Icons</source>
        <translation>Показывать значки</translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation>Показывать подробности</translation>
    </message>
    <message>
        <source>Controller Overlay</source>
        <translation>Оверлей контроллера</translation>
    </message>
    <message>
        <source>Default Button</source>
        <translation>Кнопка по умолчанию</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Кнопка Start</translation>
    </message>
    <message>
        <source>Back Button</source>
        <translation>Кнопка «Назад»</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Кнопка Guide</translation>
    </message>
    <message>
        <source>Y Button</source>
        <translation>Кнопка Y</translation>
    </message>
    <message>
        <source>Hardware Decoding</source>
        <translation>Аппаратное декодирование</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>Недоступно</translation>
    </message>
    <message>
        <source>HEVC Video</source>
        <translation>Видео HEVC</translation>
    </message>
    <message>
        <source>AV1 Video</source>
        <translation>Видео AV1</translation>
    </message>
    <message>
        <source>Low Latency Networking</source>
        <translation>Сеть с низкой задержкой</translation>
    </message>
    <message>
        <source>Audio Buffer Size</source>
        <translation>Размер аудиобуфера</translation>
    </message>
    <message>
        <source>Unspecified</source>
        <translation>Не задан</translation>
    </message>
    <message>
        <source>Automatic (20 ms)</source>
        <translation>Авто (20 мс)</translation>
    </message>
    <message>
        <source>10 ms</source>
        <translation>10 мс</translation>
    </message>
    <message>
        <source>20 ms</source>
        <translation>20 мс</translation>
    </message>
    <message>
        <source>30 ms</source>
        <translation>30 мс</translation>
    </message>
    <message>
        <source>40 ms</source>
        <translation>40 мс</translation>
    </message>
    <message>
        <source>Uncompressed Audio</source>
        <translation>Звук без сжатия</translation>
    </message>
    <message>
        <source>Automatic (enabled)</source>
        <translation>Авто (включено)</translation>
    </message>
    <message>
        <source>My Devices</source>
        <translation>Мои устройства</translation>
    </message>
    <message>
        <source>All Devices</source>
        <translation>Все устройства</translation>
    </message>
    <message>
        <source>Allow Direct Connection</source>
        <translation>Разрешить прямое подключение</translation>
    </message>
    <message>
        <source>Auto</source>
        <translation>Авто</translation>
    </message>
</context>
<context>
    <name>CPanelSupport</name>
    <message>
        <source>Switch to beta build</source>
        <translation>Перейти на бета-версию</translation>
    </message>
    <message>
        <source>Switch to public build</source>
        <translation>Перейти на публичную версию</translation>
    </message>
    <message>
        <source>Send feedback to %1</source>
        <translation>Отправить отзыв: %1</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Поддержка</translation>
    </message>
    <message>
        <source>Improving Wireless</source>
        <translation>Улучшение беспроводной сети</translation>
    </message>
    <message>
        <source>Troubleshooting</source>
        <translation>Устранение неполадок</translation>
    </message>
    <message>
        <source>Community</source>
        <translation>Сообщество</translation>
    </message>
    <message>
        <source>Troubleshoot your device and connect with Kelvo Link users:
%1
</source>
        <translation>Устраните неполадки устройства и общайтесь с другими пользователями Kelvo Link:
%1
</translation>
    </message>
    <message>
        <source>Or, simply scan this QR code below with your mobile device:</source>
        <translation>Или просто отсканируйте этот QR-код мобильным устройством:</translation>
    </message>
    <message>
        <source>Kelvo Link version %1</source>
        <translation>Kelvo Link, версия %1</translation>
    </message>
    <message>
        <source>No support site set</source>
        <translation>Сайт поддержки не задан</translation>
    </message>
    <message>
        <source>This link has no address yet. Name the support site as %1 in %2.</source>
        <translation>У этой ссылки пока нет адреса. Укажите сайт поддержки как %1 в %2.</translation>
    </message>
</context>
<context>
    <name>CPanelVirtualHere</name>
    <message>
        <source>VirtualHere Settings</source>
        <translation>Настройки VirtualHere</translation>
    </message>
    <message>
        <source>USB devices such as racing wheels and joysticks can be shared directly with the remote computer using the third party product VirtualHere, available for purchase in the Kelvo Store.</source>
        <translation>USB-устройства, например рули и джойстики, можно напрямую передавать на удалённый компьютер с помощью стороннего продукта VirtualHere, который можно купить в Kelvo Store.</translation>
    </message>
    <message>
        <source>There are no USB devices plugged in.</source>
        <translation>USB-устройства не подключены.</translation>
    </message>
    <message>
        <source>Ignored</source>
        <translation>Не передаётся</translation>
    </message>
    <message>
        <source>Shared</source>
        <translation>Передаётся</translation>
    </message>
</context>
<context>
    <name>CPanelWelcome</name>
    <message>
        <source>Welcome to Kelvo Link</source>
        <translation>Добро пожаловать в Kelvo Link</translation>
    </message>
    <message>
        <source>Stream games from your computer with Kelvo.</source>
        <translation>Играйте в игры со своего компьютера по трансляции Kelvo.</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>Начать</translation>
    </message>
</context>
<context>
    <name>CPresetWidget</name>
    <message>
        <source>Default</source>
        <translation>Стандарт</translation>
    </message>
    <message>
        <source>Enhanced 1080p</source>
        <translation>Улучшенный 1080p</translation>
    </message>
    <message>
        <source>Enhanced 4K</source>
        <translation>Улучшенный 4K</translation>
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
        <translation>Сенсорный контроллер</translation>
    </message>
</context>
</TS>
