<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="uk_UA" sourcelanguage="en_US">
<context>
    <name>CHostEntry</name>
    <message>
        <source>Done</source>
        <translation>Готово</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Скасувати</translation>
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
        <translation>Скасувати</translation>
    </message>
</context>
<context>
    <name>CPanelComputers</name>
    <message>
        <source>Scanning for Computers</source>
        <translation>Пошук комп’ютерів</translation>
    </message>
    <message>
        <source>Scanning for computers running Kelvo...</source>
        <translation>Пошук комп’ютерів із запущеним Kelvo…</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Пропустити</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Перевірка мережі</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>Шукати знову</translation>
    </message>
    <message>
        <source>Other Computer</source>
        <translation>Інший комп’ютер</translation>
    </message>
    <message>
        <source>Connect to Computer</source>
        <translation>Підключення до комп’ютера</translation>
    </message>
    <message>
        <source>Computer Settings</source>
        <translation>Налаштування комп’ютера</translation>
    </message>
    <message>
        <source>Select a computer</source>
        <translation>Виберіть комп’ютер</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.

Visit %1 for help.</source>
        <translation>Комп’ютерів із запущеним Kelvo не знайдено. Натисніть кнопку «Інший комп’ютер», щоб створити пару зі своїм комп’ютером.

Довідка: %1</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Створення пари</translation>
    </message>
    <message>
        <source>Connecting to Kelvo...</source>
        <translation>Підключення до Kelvo…</translation>
    </message>
    <message>
        <source>Waiting for PIN...</source>
        <translation>Очікування PIN-коду…</translation>
    </message>
    <message>
        <source>1. Go to Kelvo and click Kelvo &gt; Settings &gt; Farcast
2. Click on Pair Kelvo Link
3. Enter this PIN to continue</source>
        <translation>1. У Kelvo виберіть Kelvo &gt; Налаштування &gt; Farcast
2. Натисніть «Створити пару з Kelvo Link»
3. Введіть цей PIN-код, щоб продовжити</translation>
    </message>
    <message>
        <source>Can&apos;t pair with Kelvo</source>
        <translation>Не вдалося створити пару з Kelvo</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Порада:</translation>
    </message>
    <message>
        <source>To use the Kelvo Link app, this device needs to be paired with a computer running Kelvo.</source>
        <translation>Щоб користуватися застосунком Kelvo Link, цей пристрій потрібно об’єднати в пару з комп’ютером, на якому запущено Kelvo.</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Авторизацію відхилено</translation>
    </message>
    <message>
        <source>Remote Kelvo client is not logged in</source>
        <translation>Віддалений клієнт Kelvo не виконав вхід</translation>
    </message>
    <message>
        <source>Remote Kelvo client is offline</source>
        <translation>Віддалений клієнт Kelvo не в мережі</translation>
    </message>
    <message>
        <source>Remote Kelvo client is currently authorizing another device</source>
        <translation>Віддалений клієнт Kelvo зараз авторизує інший пристрій</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Час очікування авторизації минув</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to Kelvo servers</source>
        <translation>Не вдалося підключитися до серверів Kelvo</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Невідома помилка</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.</source>
        <translation>Комп’ютерів із запущеним Kelvo не знайдено. Натисніть кнопку «Інший комп’ютер», щоб створити пару зі своїм комп’ютером.</translation>
    </message>
</context>
<context>
    <name>CPanelConnect</name>
    <message>
        <source>Connect</source>
        <translation>Підключитися</translation>
    </message>
    <message>
        <source>Enter a numeric PIN to connect to the remote computer</source>
        <translation>Введіть цифровий PIN-код, щоб підключитися до віддаленого комп’ютера</translation>
    </message>
    <message>
        <source>To update security code: Kelvo &gt; Settings &gt; Farcast &gt; Set PIN</source>
        <translation>Змінити код безпеки: Kelvo &gt; Налаштування &gt; Farcast &gt; Задати PIN-код</translation>
    </message>
    <message>
        <source>Can&apos;t connect to %1</source>
        <translation>Не вдалося підключитися до %1</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Підключення…</translation>
    </message>
    <message>
        <source>Connecting to %1</source>
        <translation>Підключення до %1</translation>
    </message>
    <message>
        <source>Updating game...</source>
        <translation>Оновлення гри…</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Створення пари</translation>
    </message>
    <message>
        <source>Enter the following code into Kelvo running on %1.</source>
        <translation>Введіть цей код у Kelvo на комп’ютері %1.</translation>
    </message>
    <message>
        <source>Testing Network</source>
        <translation>Перевірка мережі</translation>
    </message>
    <message>
        <source>Testing connection to %1 at %2 Mb/s</source>
        <translation>Перевірка підключення до %1 на швидкості %2 Мбіт/с</translation>
    </message>
    <message>
        <source>Network Test Failed</source>
        <translation>Перевірка мережі не вдалася</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to %1 on port %2</source>
        <translation>Не вдалося підключитися до %1 через порт %2</translation>
    </message>
    <message>
        <source>Network Test Complete</source>
        <translation>Перевірку мережі завершено</translation>
    </message>
    <message>
        <source>Your network may have trouble streaming. Would you like to optimize your streaming settings for low bandwidth?

You can customize your settings anytime.</source>
        <translation>У вашій мережі можуть виникнути проблеми з трансляцією. Оптимізувати налаштування трансляції для низької пропускної здатності?

Налаштування можна змінити будь-коли.</translation>
    </message>
    <message>
        <source>Your network is great for streaming. Would you like to optimize your streaming settings for high quality?

You can customize your settings anytime.</source>
        <translation>Ваша мережа чудово підходить для трансляції. Оптимізувати налаштування трансляції для високої якості?

Налаштування можна змінити будь-коли.</translation>
    </message>
    <message>
        <source>Streaming bandwidth test successful up to %1 Mb/s</source>
        <translation>Перевірку пропускної здатності пройдено до %1 Мбіт/с</translation>
    </message>
    <message>
        <source>Your network looks like it will work well with Kelvo Link.</source>
        <translation>Схоже, ваша мережа добре працюватиме з Kelvo Link.</translation>
    </message>
    <message>
        <source>Your network may have some quality issues but looks like it will work streaming casual games.</source>
        <translation>У вашій мережі можливі проблеми з якістю, але для трансляції казуальних ігор її, найімовірніше, вистачить.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please use a wired network for the best experience.</source>
        <translation>Ваша мережа може погано працювати з Kelvo Link. Для найкращого результату використовуйте дротову мережу.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please make sure you&apos;re using a 5 GHz network and are close to the wireless router.</source>
        <translation>Ваша мережа може погано працювати з Kelvo Link. Переконайтеся, що ви використовуєте мережу 5 ГГц і перебуваєте поруч із бездротовим маршрутизатором.</translation>
    </message>
    <message>
        <source>(%1% frame loss, %2ms network variance)</source>
        <translation>(втрата кадрів: %1%, коливання затримки мережі: %2 мс)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Скасувати</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Авторизацію відхилено</translation>
    </message>
    <message>
        <source>Kelvo client is not logged in</source>
        <translation>Клієнт Kelvo не виконав вхід</translation>
    </message>
    <message>
        <source>Kelvo client is offline</source>
        <translation>Клієнт Kelvo не в мережі</translation>
    </message>
    <message>
        <source>Kelvo client is currently authorizing another device</source>
        <translation>Клієнт Kelvo зараз авторизує інший пристрій</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Час очікування авторизації минув</translation>
    </message>
    <message>
        <source>Streaming canceled on the remote computer</source>
        <translation>Трансляцію скасовано на віддаленому комп’ютері</translation>
    </message>
    <message>
        <source>Streaming is disabled in the settings on the remote computer</source>
        <translation>Трансляцію вимкнено в налаштуваннях віддаленого комп’ютера</translation>
    </message>
    <message>
        <source>Streaming requires additional driver installation.

Please follow the Kelvo prompts on the remote computer.</source>
        <translation>Для трансляції потрібно встановити додаткові драйвери.

Дотримуйтеся вказівок Kelvo на віддаленому комп’ютері.</translation>
    </message>
    <message>
        <source>The screen is locked on the remote computer</source>
        <translation>Екран віддаленого комп’ютера заблоковано</translation>
    </message>
    <message>
        <source>Kelvo client is currently broadcasting a video stream</source>
        <translation>Клієнт Kelvo зараз веде відеотрансляцію</translation>
    </message>
    <message>
        <source>Kelvo client is currently in VR mode</source>
        <translation>Клієнт Kelvo зараз у режимі VR</translation>
    </message>
    <message>
        <source>Kelvo Link Anywhere is not currently available</source>
        <translation>Kelvo Link Anywhere зараз недоступний</translation>
    </message>
    <message>
        <source>Couldn&apos;t start streaming on the remote computer</source>
        <translation>Не вдалося почати трансляцію на віддаленому комп’ютері</translation>
    </message>
    <message>
        <source>Quick launch isn&apos;t possible.

Start streaming normally and then launch the game from Kelvo.</source>
        <translation>Швидкий запуск неможливий.

Почніть трансляцію звичайним способом, а потім запустіть гру з Kelvo.</translation>
    </message>
    <message>
        <source>Please make sure it is turned on and Kelvo is running.</source>
        <translation>Переконайтеся, що комп’ютер увімкнено і Kelvo запущено.</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Невідома помилка</translation>
    </message>
    <message>
        <source>Bummer...</source>
        <translation>Шкода…</translation>
    </message>
    <message>
        <source>Oh snap!</source>
        <translation>Отакої!</translation>
    </message>
    <message>
        <source>Darn...</source>
        <translation>Ех…</translation>
    </message>
    <message>
        <source>Okay...</source>
        <translation>Ну що ж…</translation>
    </message>
    <message>
        <source>Hmm...</source>
        <translation>Хм…</translation>
    </message>
    <message>
        <source>Not bad...</source>
        <translation>Непогано…</translation>
    </message>
    <message>
        <source>Fantastic!</source>
        <translation>Фантастика!</translation>
    </message>
    <message>
        <source>Awesome!</source>
        <translation>Чудово!</translation>
    </message>
    <message>
        <source>Great!</source>
        <translation>Відмінно!</translation>
    </message>
    <message>
        <source>The session key file could not be written to %1.</source>
        <translation>Не вдалося записати файл ключа сеансу в %1.</translation>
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
        <translation>Хрестик</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>Коло</translation>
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
        <translation>Трикутник</translation>
    </message>
    <message>
        <source>Back or Menu Button</source>
        <translation>Кнопка «Назад» або «Меню»</translation>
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
        <translation>Кнопка лівого стика</translation>
    </message>
    <message>
        <source>Right Thumbstick Button</source>
        <translation>Кнопка правого стика</translation>
    </message>
    <message>
        <source>Left Shoulder Button</source>
        <translation>Лівий бампер</translation>
    </message>
    <message>
        <source>Right Shoulder Button</source>
        <translation>Правий бампер</translation>
    </message>
    <message>
        <source>D-Pad (Up)</source>
        <translation>Хрестовина (вгору)</translation>
    </message>
    <message>
        <source>D-Pad (Down)</source>
        <translation>Хрестовина (вниз)</translation>
    </message>
    <message>
        <source>D-Pad (Left)</source>
        <translation>Хрестовина (ліворуч)</translation>
    </message>
    <message>
        <source>D-Pad (Right)</source>
        <translation>Хрестовина (праворуч)</translation>
    </message>
    <message>
        <source>Extra Button</source>
        <translation>Додаткова кнопка</translation>
    </message>
    <message>
        <source>Primary Right Paddle</source>
        <translation>Перша права пелюстка</translation>
    </message>
    <message>
        <source>Primary Left Paddle</source>
        <translation>Перша ліва пелюстка</translation>
    </message>
    <message>
        <source>Secondary Right Paddle</source>
        <translation>Друга права пелюстка</translation>
    </message>
    <message>
        <source>Secondary Left Paddle</source>
        <translation>Друга ліва пелюстка</translation>
    </message>
    <message>
        <source>Left Thumbstick (Left)</source>
        <translation>Лівий стик (ліворуч)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Right)</source>
        <translation>Лівий стик (праворуч)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Up)</source>
        <translation>Лівий стик (вгору)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Down)</source>
        <translation>Лівий стик (вниз)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Left)</source>
        <translation>Правий стик (ліворуч)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Right)</source>
        <translation>Правий стик (праворуч)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Up)</source>
        <translation>Правий стик (вгору)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Down)</source>
        <translation>Правий стик (вниз)</translation>
    </message>
    <message>
        <source>Left Trigger</source>
        <translation>Лівий тригер</translation>
    </message>
    <message>
        <source>Right Trigger</source>
        <translation>Правий тригер</translation>
    </message>
    <message>
        <source>Controller Settings</source>
        <translation>Налаштування контролера</translation>
    </message>
    <message>
        <source>Select a controller</source>
        <translation>Виберіть контролер</translation>
    </message>
    <message>
        <source>No controllers connected</source>
        <translation>Контролери не підключено</translation>
    </message>
    <message>
        <source>Pair Controller</source>
        <translation>Створити пару з контролером</translation>
    </message>
    <message>
        <source>Test Controller</source>
        <translation>Перевірити контролер</translation>
    </message>
    <message>
        <source>Setup Controller</source>
        <translation>Налаштувати контролер</translation>
    </message>
    <message>
        <source>Pair a Kelvo Controller</source>
        <translation>Пара з Kelvo Controller</translation>
    </message>
    <message>
        <source>Pair other controllers</source>
        <translation>Пара з іншими контролерами</translation>
    </message>
    <message>
        <source>Pair Kelvo Controller</source>
        <translation>Створення пари з Kelvo Controller</translation>
    </message>
    <message>
        <source>To pair via Bluetooth, turn off your Kelvo Controller by pressing and holding the Kelvo button.</source>
        <translation>Щоб створити пару через Bluetooth, вимкніть Kelvo Controller, натиснувши й утримуючи кнопку Kelvo.</translation>
    </message>
    <message>
        <source>Then turn it on while holding the Kelvo + B + R1 buttons for about 4 seconds until the controller chimes. The LED will rapidly blink with double blue pulses to indicate it is ready to pair.</source>
        <translation>Потім увімкніть його, утримуючи кнопки Kelvo + B + R1 приблизно 4 секунди, доки контролер не подасть звуковий сигнал. Індикатор почне швидко блимати подвійними синіми спалахами — це означає, що контролер готовий до створення пари.</translation>
    </message>
    <message>
        <source>Go to your device&apos;s Bluetooth settings and find the Kelvo Controller. It will identify itself as &apos;Kelvo Ctrl (BT) FXA...&apos;</source>
        <translation>Відкрийте налаштування Bluetooth на пристрої та знайдіть Kelvo Controller. Він відображатиметься як &apos;Kelvo Ctrl (BT) FXA...&apos;</translation>
    </message>
    <message>
        <source>Pair Game Controller</source>
        <translation>Створення пари з ігровим контролером</translation>
    </message>
    <message>
        <source>Please refer to your controller&apos;s instructions to learn how to pair it with your device.</source>
        <translation>Як об’єднати контролер у пару з пристроєм, дивіться в його інструкції.</translation>
    </message>
    <message>
        <source>This may include putting your controller into pairing mode, going to your device&apos;s Bluetooth settings, and connecting to the controller.</source>
        <translation>Зазвичай потрібно перевести контролер у режим створення пари, відкрити налаштування Bluetooth на пристрої та підключитися до контролера.</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Порада:</translation>
    </message>
    <message>
        <source>The Kelvo Link app works with Kelvo Controllers as well as any other Bluetooth gamepad that is compatible with your device.</source>
        <translation>Застосунок Kelvo Link працює з Kelvo Controller, а також з будь-яким іншим Bluetooth-геймпадом, сумісним із вашим пристроєм.</translation>
    </message>
    <message>
        <source>Controllers reset</source>
        <translation>Контролери скинуто</translation>
    </message>
    <message>
        <source>Controller mappings have been reset to default.</source>
        <translation>Призначення кнопок контролерів скинуто до стандартних.</translation>
    </message>
    <message>
        <source>Test mapping for %1</source>
        <translation>Перевірка призначень: %1</translation>
    </message>
    <message>
        <source>Setup mapping for %1</source>
        <translation>Налаштування призначень: %1</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Пропустити</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Назад</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Почати знову</translation>
    </message>
    <message>
        <source>Currently binding: %1</source>
        <translation>Призначається: %1</translation>
    </message>
    <message>
        <source>Press %1 twice to end the test</source>
        <translation>Натисніть %1 двічі, щоб завершити тест</translation>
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
        <translation>Скасувати</translation>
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
        <translation>Грайте в ігри зі свого комп’ютера через трансляцію Kelvo.</translation>
    </message>
    <message>
        <source>Start Playing</source>
        <translation>Грати</translation>
    </message>
    <message>
        <source>Warning: Unsupported Device</source>
        <translation>Увага: пристрій не підтримується</translation>
    </message>
    <message>
        <source>This device (%1) doesn&apos;t have the network performance to stream Kelvo games.</source>
        <translation>Мережевої продуктивності цього пристрою (%1) недостатньо для трансляції ігор Kelvo.</translation>
    </message>
    <message>
        <source>Warning: Unknown Device</source>
        <translation>Увага: невідомий пристрій</translation>
    </message>
    <message>
        <source>Kelvo Link performance hasn&apos;t been verified on this device (%1), so it may not perform well.</source>
        <translation>Роботу Kelvo Link на цьому пристрої (%1) не перевірено, тому він може працювати погано.</translation>
    </message>
    <message>
        <source>Checking...</source>
        <translation>Перевірка…</translation>
    </message>
    <message>
        <source>No Controller Detected</source>
        <translation>Контролер не виявлено</translation>
    </message>
    <message>
        <source>Network Test Ready</source>
        <translation>Перевірка мережі доступна</translation>
    </message>
    <message>
        <source>Unsupported</source>
        <translation>Не підтримується</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Вимкнено</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>Заблоковано</translation>
    </message>
    <message>
        <source>VR Mode</source>
        <translation>Режим VR</translation>
    </message>
    <message>
        <source>Farcast active</source>
        <translation>Farcast активний</translation>
    </message>
    <message>
        <source>Game in progress</source>
        <translation>Триває гра</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>Недоступний</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Не в мережі</translation>
    </message>
    <message>
        <source>Kelvo Unavailable</source>
        <translation>Kelvo недоступний</translation>
    </message>
    <message>
        <source>Slow Connection</source>
        <translation>Повільне підключення</translation>
    </message>
    <message>
        <source>Fair Connection</source>
        <translation>Середнє підключення</translation>
    </message>
    <message>
        <source>Good Connection</source>
        <translation>Добре підключення</translation>
    </message>
    <message>
        <source>No computer selected</source>
        <translation>Комп’ютер не вибрано</translation>
    </message>
    <message>
        <source>Network test not run</source>
        <translation>Перевірку мережі не виконано</translation>
    </message>
    <message>
        <source>This device&apos;s id could not be read, so it has a new one. Every computer it was paired with must be paired again.</source>
        <translation>Не вдалося прочитати ідентифікатор цього пристрою, тому він отримав новий. З кожним комп&apos;ютером, з яким він мав пару, потрібно створити пару знову.</translation>
    </message>
    <message>
        <source>The old file is kept as %1.</source>
        <translation>Старий файл збережено як %1.</translation>
    </message>
    <message>
        <source>Pairing Needed Again</source>
        <translation>Потрібно знову створити пару</translation>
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
        <translation>Почати</translation>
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
        <translation>Комп’ютер</translation>
    </message>
    <message>
        <source>Controller</source>
        <translation>Контролер</translation>
    </message>
    <message>
        <source>VirtualHere</source>
        <translation>VirtualHere</translation>
    </message>
    <message>
        <source>Streaming</source>
        <translation>Трансляція</translation>
    </message>
    <message>
        <source>Settings</source>
        <translation>Налаштування</translation>
    </message>
</context>
<context>
    <name>CPanelStreaming</name>
    <message>
        <source>Streaming Settings</source>
        <translation>Налаштування трансляції</translation>
    </message>
    <message>
        <source>Customize</source>
        <translation>Налаштувати</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Перевірка мережі</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Скасувати зміни</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Порада:</translation>
    </message>
    <message>
        <source>Fast optimizes for low latency and high framerate over visual quality and is useful for fast paced games.

Beautiful optimizes for visual quality over responsiveness and is useful for casual games.

Balanced tries to maintain good visual quality while keeping high framerate and low latency.

You can adjust these settings while streaming by going to the Kelvo Farcast settings or opening the Kelvo game overlay.</source>
        <translation>«Швидко» ставить низьку затримку й високу частоту кадрів вище за якість зображення — підходить для динамічних ігор.

«Гарно» ставить якість зображення вище за чутливість — підходить для казуальних ігор.

«Збалансовано» намагається зберегти добру якість зображення за високої частоти кадрів і низької затримки.

Ці налаштування можна змінювати під час трансляції в налаштуваннях Farcast у Kelvo або в ігровому оверлеї Kelvo.</translation>
    </message>
    <message>
        <source>Microphone unavailable</source>
        <translation>Мікрофон недоступний</translation>
    </message>
    <message>
        <source>The microphone isn&apos;t available, disabling microphone streaming.</source>
        <translation>Мікрофон недоступний, трансляцію мікрофона вимкнено.</translation>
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
        <translation>Вимкнено</translation>
    </message>
    <message>
        <source>Enabled</source>
        <translation>Увімкнено</translation>
    </message>
    <message>
        <source>Video</source>
        <translation>Відео</translation>
    </message>
    <message>
        <source>Fast</source>
        <translation>Швидко</translation>
    </message>
    <message>
        <source>Balanced</source>
        <translation>Збалансовано</translation>
    </message>
    <message>
        <source>Beautiful</source>
        <translation>Гарно</translation>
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
        <translation>Квадрофонія (2 передні, 2 задні)</translation>
    </message>
    <message>
        <source>5.1 Surround</source>
        <translation>Об’ємний звук 5.1</translation>
    </message>
    <message>
        <source>7.1 Surround</source>
        <translation>Об’ємний звук 7.1</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Мікрофон</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Керування</translation>
    </message>
    <message>
        <source>Window Mode</source>
        <translation>Режим вікна</translation>
    </message>
    <message>
        <source>Fullscreen</source>
        <translation>Повний екран</translation>
    </message>
    <message>
        <source>Windowed</source>
        <translation>У вікні</translation>
    </message>
    <message>
        <source>Game Shortcuts</source>
        <translation>Ярлики ігор</translation>
    </message>
    <message>
        <source>Launch Mode</source>
        <translation>Режим запуску</translation>
    </message>
    <message>
        <source>Lounge View</source>
        <translation>Режим вітальні</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>Робочий стіл</translation>
    </message>
    <message>
        <source>Bandwidth Limit</source>
        <translation>Ліміт пропускної здатності</translation>
    </message>
    <message>
        <source>Automatic (recommended)</source>
        <translation>Авто (рекомендовано)</translation>
    </message>
    <message>
        <source>3 MBit/s</source>
        <translation>3 Мбіт/с</translation>
    </message>
    <message>
        <source>5 MBit/s</source>
        <translation>5 Мбіт/с</translation>
    </message>
    <message>
        <source>10 MBit/s</source>
        <translation>10 Мбіт/с</translation>
    </message>
    <message>
        <source>15 MBit/s</source>
        <translation>15 Мбіт/с</translation>
    </message>
    <message>
        <source>20 MBit/s</source>
        <translation>20 Мбіт/с</translation>
    </message>
    <message>
        <source>25 MBit/s</source>
        <translation>25 Мбіт/с</translation>
    </message>
    <message>
        <source>30 MBit/s</source>
        <translation>30 Мбіт/с</translation>
    </message>
    <message>
        <source>40 MBit/s</source>
        <translation>40 Мбіт/с</translation>
    </message>
    <message>
        <source>50 MBit/s</source>
        <translation>50 Мбіт/с</translation>
    </message>
    <message>
        <source>75 MBit/s</source>
        <translation>75 Мбіт/с</translation>
    </message>
    <message>
        <source>100 MBit/s</source>
        <translation>100 Мбіт/с</translation>
    </message>
    <message>
        <source>Unlimited</source>
        <translation>Без обмежень</translation>
    </message>
    <message>
        <source>Framerate Limit</source>
        <translation>Ліміт частоти кадрів</translation>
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
        <translation>Ліміт роздільності</translation>
    </message>
    <message>
        <source>Performance Overlay</source>
        <translation>Оверлей продуктивності</translation>
    </message>
    <message>
        <source>Show Icons</source>
        <translation>Показувати значки</translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation>Показувати подробиці</translation>
    </message>
    <message>
        <source>Controller Overlay</source>
        <translation>Оверлей контролера</translation>
    </message>
    <message>
        <source>Default Button</source>
        <translation>Стандартна кнопка</translation>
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
        <translation>Апаратне декодування</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>Недоступно</translation>
    </message>
    <message>
        <source>HEVC Video</source>
        <translation>Відео HEVC</translation>
    </message>
    <message>
        <source>AV1 Video</source>
        <translation>Відео AV1</translation>
    </message>
    <message>
        <source>Low Latency Networking</source>
        <translation>Мережа з низькою затримкою</translation>
    </message>
    <message>
        <source>Audio Buffer Size</source>
        <translation>Розмір аудіобуфера</translation>
    </message>
    <message>
        <source>Unspecified</source>
        <translation>Не задано</translation>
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
        <translation>Звук без стиснення</translation>
    </message>
    <message>
        <source>Automatic (enabled)</source>
        <translation>Авто (увімкнено)</translation>
    </message>
    <message>
        <source>My Devices</source>
        <translation>Мої пристрої</translation>
    </message>
    <message>
        <source>All Devices</source>
        <translation>Усі пристрої</translation>
    </message>
    <message>
        <source>Allow Direct Connection</source>
        <translation>Дозволити пряме підключення</translation>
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
        <translation>Перейти на бета-версію</translation>
    </message>
    <message>
        <source>Switch to public build</source>
        <translation>Перейти на публічну версію</translation>
    </message>
    <message>
        <source>Send feedback to %1</source>
        <translation>Надіслати відгук: %1</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Підтримка</translation>
    </message>
    <message>
        <source>Improving Wireless</source>
        <translation>Покращення бездротової мережі</translation>
    </message>
    <message>
        <source>Troubleshooting</source>
        <translation>Усунення несправностей</translation>
    </message>
    <message>
        <source>Community</source>
        <translation>Спільнота</translation>
    </message>
    <message>
        <source>Troubleshoot your device and connect with Kelvo Link users:
%1
</source>
        <translation>Усуньте несправності пристрою та спілкуйтеся з іншими користувачами Kelvo Link:
%1
</translation>
    </message>
    <message>
        <source>Or, simply scan this QR code below with your mobile device:</source>
        <translation>Або просто відскануйте цей QR-код мобільним пристроєм:</translation>
    </message>
    <message>
        <source>Kelvo Link version %1</source>
        <translation>Kelvo Link, версія %1</translation>
    </message>
    <message>
        <source>No support site set</source>
        <translation>Сайт підтримки не задано</translation>
    </message>
    <message>
        <source>This link has no address yet. Name the support site as %1 in %2.</source>
        <translation>Це посилання ще не має адреси. Укажіть сайт підтримки як %1 у %2.</translation>
    </message>
</context>
<context>
    <name>CPanelVirtualHere</name>
    <message>
        <source>VirtualHere Settings</source>
        <translation>Налаштування VirtualHere</translation>
    </message>
    <message>
        <source>USB devices such as racing wheels and joysticks can be shared directly with the remote computer using the third party product VirtualHere, available for purchase in the Kelvo Store.</source>
        <translation>USB-пристрої, як-от кермо та джойстики, можна напряму передавати на віддалений комп’ютер за допомогою стороннього продукту VirtualHere, який можна придбати в Kelvo Store.</translation>
    </message>
    <message>
        <source>There are no USB devices plugged in.</source>
        <translation>USB-пристрої не підключено.</translation>
    </message>
    <message>
        <source>Ignored</source>
        <translation>Не передається</translation>
    </message>
    <message>
        <source>Shared</source>
        <translation>Передається</translation>
    </message>
</context>
<context>
    <name>CPanelWelcome</name>
    <message>
        <source>Welcome to Kelvo Link</source>
        <translation>Вітаємо в Kelvo Link</translation>
    </message>
    <message>
        <source>Stream games from your computer with Kelvo.</source>
        <translation>Грайте в ігри зі свого комп’ютера через трансляцію Kelvo.</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>Почати</translation>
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
        <translation>Покращений 1080p</translation>
    </message>
    <message>
        <source>Enhanced 4K</source>
        <translation>Покращений 4K</translation>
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
        <translation>Сенсорний контролер</translation>
    </message>
</context>
</TS>
