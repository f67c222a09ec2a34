<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="bg_BG" sourcelanguage="en_US">
<context>
    <name>CHostEntry</name>
    <message>
        <source>Done</source>
        <translation>Готово</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отказ</translation>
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
        <translation>Отказ</translation>
    </message>
</context>
<context>
    <name>CPanelComputers</name>
    <message>
        <source>Scanning for Computers</source>
        <translation>Търсене на компютри</translation>
    </message>
    <message>
        <source>Scanning for computers running Kelvo...</source>
        <translation>Търсене на компютри с работещ Kelvo…</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Пропускане</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Тест на мрежата</translation>
    </message>
    <message>
        <source>Rescan</source>
        <translation>Ново търсене</translation>
    </message>
    <message>
        <source>Other Computer</source>
        <translation>Друг компютър</translation>
    </message>
    <message>
        <source>Connect to Computer</source>
        <translation>Свързване с компютър</translation>
    </message>
    <message>
        <source>Computer Settings</source>
        <translation>Настройки на компютъра</translation>
    </message>
    <message>
        <source>Select a computer</source>
        <translation>Изберете компютър</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.

Visit %1 for help.</source>
        <translation>Не са открити компютри с работещ Kelvo. Използвайте бутона „Друг компютър“, за да сдвоите компютъра си.

За помощ посетете %1.</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Сдвояване</translation>
    </message>
    <message>
        <source>Connecting to Kelvo...</source>
        <translation>Свързване с Kelvo…</translation>
    </message>
    <message>
        <source>Waiting for PIN...</source>
        <translation>Изчакване на ПИН…</translation>
    </message>
    <message>
        <source>1. Go to Kelvo and click Kelvo &gt; Settings &gt; Farcast
2. Click on Pair Kelvo Link
3. Enter this PIN to continue</source>
        <translation>1. Отворете Kelvo и изберете Kelvo &gt; Настройки &gt; Farcast
2. Щракнете върху Сдвояване на Kelvo Link
3. Въведете този ПИН, за да продължите</translation>
    </message>
    <message>
        <source>Can&apos;t pair with Kelvo</source>
        <translation>Не може да се извърши сдвояване с Kelvo</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Съвет:</translation>
    </message>
    <message>
        <source>To use the Kelvo Link app, this device needs to be paired with a computer running Kelvo.</source>
        <translation>За да използвате приложението Kelvo Link, това устройство трябва да е сдвоено с компютър с работещ Kelvo.</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Упълномощаването е отказано</translation>
    </message>
    <message>
        <source>Remote Kelvo client is not logged in</source>
        <translation>Отдалеченият клиент на Kelvo не е влязъл в профил</translation>
    </message>
    <message>
        <source>Remote Kelvo client is offline</source>
        <translation>Отдалеченият клиент на Kelvo е офлайн</translation>
    </message>
    <message>
        <source>Remote Kelvo client is currently authorizing another device</source>
        <translation>Отдалеченият клиент на Kelvo в момента упълномощава друго устройство</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Времето за упълномощаване изтече</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to Kelvo servers</source>
        <translation>Не може да се осъществи връзка със сървърите на Kelvo</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Неизвестна грешка</translation>
    </message>
    <message>
        <source>No computers running Kelvo were found, please use the &quot;Other Computer&quot; button to pair with your computer.</source>
        <translation>Не са открити компютри с работещ Kelvo. Използвайте бутона „Друг компютър“, за да сдвоите компютъра си.</translation>
    </message>
</context>
<context>
    <name>CPanelConnect</name>
    <message>
        <source>Connect</source>
        <translation>Свързване</translation>
    </message>
    <message>
        <source>Enter a numeric PIN to connect to the remote computer</source>
        <translation>Въведете цифров ПИН, за да се свържете с отдалечения компютър</translation>
    </message>
    <message>
        <source>To update security code: Kelvo &gt; Settings &gt; Farcast &gt; Set PIN</source>
        <translation>За смяна на кода за сигурност: Kelvo &gt; Настройки &gt; Farcast &gt; Задаване на ПИН</translation>
    </message>
    <message>
        <source>Can&apos;t connect to %1</source>
        <translation>Не може да се осъществи връзка с %1</translation>
    </message>
    <message>
        <source>Connecting...</source>
        <translation>Свързване…</translation>
    </message>
    <message>
        <source>Connecting to %1</source>
        <translation>Свързване с %1</translation>
    </message>
    <message>
        <source>Updating game...</source>
        <translation>Актуализиране на играта…</translation>
    </message>
    <message>
        <source>Pairing</source>
        <translation>Сдвояване</translation>
    </message>
    <message>
        <source>Enter the following code into Kelvo running on %1.</source>
        <translation>Въведете следния код в Kelvo на компютъра %1.</translation>
    </message>
    <message>
        <source>Testing Network</source>
        <translation>Тестване на мрежата</translation>
    </message>
    <message>
        <source>Testing connection to %1 at %2 Mb/s</source>
        <translation>Тестване на връзката с %1 при %2 Mbps</translation>
    </message>
    <message>
        <source>Network Test Failed</source>
        <translation>Тестът на мрежата е неуспешен</translation>
    </message>
    <message>
        <source>Couldn&apos;t connect to %1 on port %2</source>
        <translation>Не може да се осъществи връзка с %1 на порт %2</translation>
    </message>
    <message>
        <source>Network Test Complete</source>
        <translation>Тестът на мрежата завърши</translation>
    </message>
    <message>
        <source>Your network may have trouble streaming. Would you like to optimize your streaming settings for low bandwidth?

You can customize your settings anytime.</source>
        <translation>Мрежата ви може да има затруднения при стрийминг. Искате ли да оптимизирате настройките за стрийминг за ниска пропускателна способност?

Можете да промените настройките по всяко време.</translation>
    </message>
    <message>
        <source>Your network is great for streaming. Would you like to optimize your streaming settings for high quality?

You can customize your settings anytime.</source>
        <translation>Мрежата ви е отлична за стрийминг. Искате ли да оптимизирате настройките за стрийминг за високо качество?

Можете да промените настройките по всяко време.</translation>
    </message>
    <message>
        <source>Streaming bandwidth test successful up to %1 Mb/s</source>
        <translation>Тестът на пропускателната способност за стрийминг е успешен до %1 Mbps</translation>
    </message>
    <message>
        <source>Your network looks like it will work well with Kelvo Link.</source>
        <translation>Изглежда мрежата ви ще работи добре с Kelvo Link.</translation>
    </message>
    <message>
        <source>Your network may have some quality issues but looks like it will work streaming casual games.</source>
        <translation>Мрежата ви може да има някои проблеми с качеството, но изглежда ще е достатъчна за стрийминг на леки игри.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please use a wired network for the best experience.</source>
        <translation>Мрежата ви може да не работи добре с Kelvo Link. За най-добро изживяване използвайте кабелна мрежа.</translation>
    </message>
    <message>
        <source>Your network may not work well with Kelvo Link, please make sure you&apos;re using a 5 GHz network and are close to the wireless router.</source>
        <translation>Мрежата ви може да не работи добре с Kelvo Link. Уверете се, че използвате мрежа 5 GHz и сте близо до безжичния рутер.</translation>
    </message>
    <message>
        <source>(%1% frame loss, %2ms network variance)</source>
        <translation>(%1% загубени кадри, колебание на мрежата %2 ms)</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>OK</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Отказ</translation>
    </message>
    <message>
        <source>Authorization denied</source>
        <translation>Упълномощаването е отказано</translation>
    </message>
    <message>
        <source>Kelvo client is not logged in</source>
        <translation>Клиентът на Kelvo не е влязъл в профил</translation>
    </message>
    <message>
        <source>Kelvo client is offline</source>
        <translation>Клиентът на Kelvo е офлайн</translation>
    </message>
    <message>
        <source>Kelvo client is currently authorizing another device</source>
        <translation>Клиентът на Kelvo в момента упълномощава друго устройство</translation>
    </message>
    <message>
        <source>Authorization timed out</source>
        <translation>Времето за упълномощаване изтече</translation>
    </message>
    <message>
        <source>Streaming canceled on the remote computer</source>
        <translation>Стриймингът е отменен на отдалечения компютър</translation>
    </message>
    <message>
        <source>Streaming is disabled in the settings on the remote computer</source>
        <translation>Стриймингът е изключен в настройките на отдалечения компютър</translation>
    </message>
    <message>
        <source>Streaming requires additional driver installation.

Please follow the Kelvo prompts on the remote computer.</source>
        <translation>Стриймингът изисква инсталиране на допълнителни драйвери.

Следвайте указанията на Kelvo на отдалечения компютър.</translation>
    </message>
    <message>
        <source>The screen is locked on the remote computer</source>
        <translation>Екранът на отдалечения компютър е заключен</translation>
    </message>
    <message>
        <source>Kelvo client is currently broadcasting a video stream</source>
        <translation>Клиентът на Kelvo в момента излъчва видеопоток</translation>
    </message>
    <message>
        <source>Kelvo client is currently in VR mode</source>
        <translation>Клиентът на Kelvo в момента е в режим VR</translation>
    </message>
    <message>
        <source>Kelvo Link Anywhere is not currently available</source>
        <translation>Kelvo Link Anywhere в момента не е достъпен</translation>
    </message>
    <message>
        <source>Couldn&apos;t start streaming on the remote computer</source>
        <translation>Стриймингът не може да започне на отдалечения компютър</translation>
    </message>
    <message>
        <source>Quick launch isn&apos;t possible.

Start streaming normally and then launch the game from Kelvo.</source>
        <translation>Бързото стартиране не е възможно.

Започнете стрийминга по обичайния начин и след това стартирайте играта от Kelvo.</translation>
    </message>
    <message>
        <source>Please make sure it is turned on and Kelvo is running.</source>
        <translation>Уверете се, че компютърът е включен и Kelvo работи.</translation>
    </message>
    <message>
        <source>Unknown error</source>
        <translation>Неизвестна грешка</translation>
    </message>
    <message>
        <source>Bummer...</source>
        <translation>Жалко…</translation>
    </message>
    <message>
        <source>Oh snap!</source>
        <translation>Опа!</translation>
    </message>
    <message>
        <source>Darn...</source>
        <translation>По дяволите…</translation>
    </message>
    <message>
        <source>Okay...</source>
        <translation>Става…</translation>
    </message>
    <message>
        <source>Hmm...</source>
        <translation>Хмм…</translation>
    </message>
    <message>
        <source>Not bad...</source>
        <translation>Не е зле…</translation>
    </message>
    <message>
        <source>Fantastic!</source>
        <translation>Фантастично!</translation>
    </message>
    <message>
        <source>Awesome!</source>
        <translation>Страхотно!</translation>
    </message>
    <message>
        <source>Great!</source>
        <translation>Чудесно!</translation>
    </message>
    <message>
        <source>The session key file could not be written to %1.</source>
        <translation>Файлът с ключа на сесията не можа да бъде записан в %1.</translation>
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
        <translation>Кръстче</translation>
    </message>
    <message>
        <source>B</source>
        <translation>B</translation>
    </message>
    <message>
        <source>Circle</source>
        <translation>Кръг</translation>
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
        <translation>Триъгълник</translation>
    </message>
    <message>
        <source>Back or Menu Button</source>
        <translation>Бутон „Назад“ или „Меню“</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Бутон Guide</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Бутон Start</translation>
    </message>
    <message>
        <source>Left Thumbstick Button</source>
        <translation>Бутон на левия стик</translation>
    </message>
    <message>
        <source>Right Thumbstick Button</source>
        <translation>Бутон на десния стик</translation>
    </message>
    <message>
        <source>Left Shoulder Button</source>
        <translation>Ляв бутон за рамо</translation>
    </message>
    <message>
        <source>Right Shoulder Button</source>
        <translation>Десен бутон за рамо</translation>
    </message>
    <message>
        <source>D-Pad (Up)</source>
        <translation>Кръстачка (нагоре)</translation>
    </message>
    <message>
        <source>D-Pad (Down)</source>
        <translation>Кръстачка (надолу)</translation>
    </message>
    <message>
        <source>D-Pad (Left)</source>
        <translation>Кръстачка (наляво)</translation>
    </message>
    <message>
        <source>D-Pad (Right)</source>
        <translation>Кръстачка (надясно)</translation>
    </message>
    <message>
        <source>Extra Button</source>
        <translation>Допълнителен бутон</translation>
    </message>
    <message>
        <source>Primary Right Paddle</source>
        <translation>Основна дясна лопатка</translation>
    </message>
    <message>
        <source>Primary Left Paddle</source>
        <translation>Основна лява лопатка</translation>
    </message>
    <message>
        <source>Secondary Right Paddle</source>
        <translation>Допълнителна дясна лопатка</translation>
    </message>
    <message>
        <source>Secondary Left Paddle</source>
        <translation>Допълнителна лява лопатка</translation>
    </message>
    <message>
        <source>Left Thumbstick (Left)</source>
        <translation>Ляв стик (наляво)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Right)</source>
        <translation>Ляв стик (надясно)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Up)</source>
        <translation>Ляв стик (нагоре)</translation>
    </message>
    <message>
        <source>Left Thumbstick (Down)</source>
        <translation>Ляв стик (надолу)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Left)</source>
        <translation>Десен стик (наляво)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Right)</source>
        <translation>Десен стик (надясно)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Up)</source>
        <translation>Десен стик (нагоре)</translation>
    </message>
    <message>
        <source>Right Thumbstick (Down)</source>
        <translation>Десен стик (надолу)</translation>
    </message>
    <message>
        <source>Left Trigger</source>
        <translation>Ляв спусък</translation>
    </message>
    <message>
        <source>Right Trigger</source>
        <translation>Десен спусък</translation>
    </message>
    <message>
        <source>Controller Settings</source>
        <translation>Настройки на контролера</translation>
    </message>
    <message>
        <source>Select a controller</source>
        <translation>Изберете контролер</translation>
    </message>
    <message>
        <source>No controllers connected</source>
        <translation>Няма свързани контролери</translation>
    </message>
    <message>
        <source>Pair Controller</source>
        <translation>Сдвояване на контролер</translation>
    </message>
    <message>
        <source>Test Controller</source>
        <translation>Тест на контролера</translation>
    </message>
    <message>
        <source>Setup Controller</source>
        <translation>Настройване на контролер</translation>
    </message>
    <message>
        <source>Pair a Kelvo Controller</source>
        <translation>Сдвояване на Kelvo Controller</translation>
    </message>
    <message>
        <source>Pair other controllers</source>
        <translation>Сдвояване на други контролери</translation>
    </message>
    <message>
        <source>Pair Kelvo Controller</source>
        <translation>Сдвояване на Kelvo Controller</translation>
    </message>
    <message>
        <source>To pair via Bluetooth, turn off your Kelvo Controller by pressing and holding the Kelvo button.</source>
        <translation>За сдвояване през Bluetooth изключете Kelvo Controller, като задържите бутона Kelvo.</translation>
    </message>
    <message>
        <source>Then turn it on while holding the Kelvo + B + R1 buttons for about 4 seconds until the controller chimes. The LED will rapidly blink with double blue pulses to indicate it is ready to pair.</source>
        <translation>След това го включете, като задържите бутоните Kelvo + B + R1 за около 4 секунди, докато контролерът издаде звук. Светодиодът ще мига бързо с двойни сини импулси, което показва, че е готов за сдвояване.</translation>
    </message>
    <message>
        <source>Go to your device&apos;s Bluetooth settings and find the Kelvo Controller. It will identify itself as &apos;Kelvo Ctrl (BT) FXA...&apos;</source>
        <translation>Отворете настройките за Bluetooth на устройството и намерете Kelvo Controller. Той ще се покаже като &apos;Kelvo Ctrl (BT) FXA...&apos;</translation>
    </message>
    <message>
        <source>Pair Game Controller</source>
        <translation>Сдвояване на геймпад</translation>
    </message>
    <message>
        <source>Please refer to your controller&apos;s instructions to learn how to pair it with your device.</source>
        <translation>Вижте инструкциите на контролера, за да разберете как да го сдвоите с устройството си.</translation>
    </message>
    <message>
        <source>This may include putting your controller into pairing mode, going to your device&apos;s Bluetooth settings, and connecting to the controller.</source>
        <translation>Обикновено това включва превключване на контролера в режим на сдвояване, отваряне на настройките за Bluetooth на устройството и свързване с контролера.</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Съвет:</translation>
    </message>
    <message>
        <source>The Kelvo Link app works with Kelvo Controllers as well as any other Bluetooth gamepad that is compatible with your device.</source>
        <translation>Приложението Kelvo Link работи с Kelvo Controller, както и с всеки друг Bluetooth геймпад, съвместим с устройството ви.</translation>
    </message>
    <message>
        <source>Controllers reset</source>
        <translation>Контролерите са нулирани</translation>
    </message>
    <message>
        <source>Controller mappings have been reset to default.</source>
        <translation>Съпоставянията на бутоните на контролерите са върнати по подразбиране.</translation>
    </message>
    <message>
        <source>Test mapping for %1</source>
        <translation>Тест на съпоставянето за %1</translation>
    </message>
    <message>
        <source>Setup mapping for %1</source>
        <translation>Настройване на съпоставянето за %1</translation>
    </message>
    <message>
        <source>Skip</source>
        <translation>Пропускане</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Назад</translation>
    </message>
    <message>
        <source>Restart</source>
        <translation>Отначало</translation>
    </message>
    <message>
        <source>Currently binding: %1</source>
        <translation>Задава се: %1</translation>
    </message>
    <message>
        <source>Press %1 twice to end the test</source>
        <translation>Натиснете %1 два пъти, за да завършите теста</translation>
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
        <translation>Отказ</translation>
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
        <translation>Стриймвайте игри от компютъра си с Kelvo.</translation>
    </message>
    <message>
        <source>Start Playing</source>
        <translation>Започнете да играете</translation>
    </message>
    <message>
        <source>Warning: Unsupported Device</source>
        <translation>Внимание: Неподдържано устройство</translation>
    </message>
    <message>
        <source>This device (%1) doesn&apos;t have the network performance to stream Kelvo games.</source>
        <translation>Това устройство (%1) няма достатъчна мрежова производителност за стрийминг на игри от Kelvo.</translation>
    </message>
    <message>
        <source>Warning: Unknown Device</source>
        <translation>Внимание: Непознато устройство</translation>
    </message>
    <message>
        <source>Kelvo Link performance hasn&apos;t been verified on this device (%1), so it may not perform well.</source>
        <translation>Производителността на Kelvo Link не е проверена на това устройство (%1), затова може да не работи добре.</translation>
    </message>
    <message>
        <source>Checking...</source>
        <translation>Проверка…</translation>
    </message>
    <message>
        <source>No Controller Detected</source>
        <translation>Не е открит контролер</translation>
    </message>
    <message>
        <source>Network Test Ready</source>
        <translation>Тестът на мрежата е готов</translation>
    </message>
    <message>
        <source>Unsupported</source>
        <translation>Не се поддържа</translation>
    </message>
    <message>
        <source>Disabled</source>
        <translation>Изключено</translation>
    </message>
    <message>
        <source>Locked</source>
        <translation>Заключено</translation>
    </message>
    <message>
        <source>VR Mode</source>
        <translation>Режим VR</translation>
    </message>
    <message>
        <source>Farcast active</source>
        <translation>Farcast е активен</translation>
    </message>
    <message>
        <source>Game in progress</source>
        <translation>Играта е в ход</translation>
    </message>
    <message>
        <source>Unavailable</source>
        <translation>Недостъпно</translation>
    </message>
    <message>
        <source>Offline</source>
        <translation>Офлайн</translation>
    </message>
    <message>
        <source>Kelvo Unavailable</source>
        <translation>Kelvo е недостъпен</translation>
    </message>
    <message>
        <source>Slow Connection</source>
        <translation>Бавна връзка</translation>
    </message>
    <message>
        <source>Fair Connection</source>
        <translation>Задоволителна връзка</translation>
    </message>
    <message>
        <source>Good Connection</source>
        <translation>Добра връзка</translation>
    </message>
    <message>
        <source>No computer selected</source>
        <translation>Не е избран компютър</translation>
    </message>
    <message>
        <source>Network test not run</source>
        <translation>Тестът на мрежата не е изпълнен</translation>
    </message>
    <message>
        <source>This device&apos;s id could not be read, so it has a new one. Every computer it was paired with must be paired again.</source>
        <translation>Идентификаторът на това устройство не можа да бъде прочетен, затова то получи нов. Всеки компютър, с който е било сдвоено, трябва да бъде сдвоен отново.</translation>
    </message>
    <message>
        <source>The old file is kept as %1.</source>
        <translation>Старият файл е запазен като %1.</translation>
    </message>
    <message>
        <source>Pairing Needed Again</source>
        <translation>Нужно е ново сдвояване</translation>
    </message>
</context>
<context>
    <name>CPanelPlaceholder</name>
    <message>
        <source>Panel %1</source>
        <translation>Панел %1</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>Първи стъпки</translation>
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
        <translation>Компютър</translation>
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
        <translation>Стрийминг</translation>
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
        <translation>Настройки за стрийминг</translation>
    </message>
    <message>
        <source>Customize</source>
        <translation>Персонализиране</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>Тест на мрежата</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>Отмяна</translation>
    </message>
    <message>
        <source>Tip:</source>
        <translation>Съвет:</translation>
    </message>
    <message>
        <source>Fast optimizes for low latency and high framerate over visual quality and is useful for fast paced games.

Beautiful optimizes for visual quality over responsiveness and is useful for casual games.

Balanced tries to maintain good visual quality while keeping high framerate and low latency.

You can adjust these settings while streaming by going to the Kelvo Farcast settings or opening the Kelvo game overlay.</source>
        <translation>„Бързо“ дава предимство на ниското закъснение и високата кадрова честота пред качеството на картината и е подходящо за динамични игри.

„Красиво“ дава предимство на качеството на картината пред бързината на реакция и е подходящо за леки игри.

„Балансирано“ се стреми да запази добро качество на картината при висока кадрова честота и ниско закъснение.

Можете да промените тези настройки по време на стрийминг от настройките на Farcast в Kelvo или като отворите игровия слой на Kelvo.</translation>
    </message>
    <message>
        <source>Microphone unavailable</source>
        <translation>Микрофонът е недостъпен</translation>
    </message>
    <message>
        <source>The microphone isn&apos;t available, disabling microphone streaming.</source>
        <translation>Микрофонът не е достъпен, стриймингът на микрофона се изключва.</translation>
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
        <translation>Изключено</translation>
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
        <translation>Бързо</translation>
    </message>
    <message>
        <source>Balanced</source>
        <translation>Балансирано</translation>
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
        <translation>Квадрофония (2 предни, 2 задни)</translation>
    </message>
    <message>
        <source>5.1 Surround</source>
        <translation>Съраунд 5.1</translation>
    </message>
    <message>
        <source>7.1 Surround</source>
        <translation>Съраунд 7.1</translation>
    </message>
    <message>
        <source>Microphone</source>
        <translation>Микрофон</translation>
    </message>
    <message>
        <source>Input</source>
        <translation>Въвеждане</translation>
    </message>
    <message>
        <source>Window Mode</source>
        <translation>Режим на прозореца</translation>
    </message>
    <message>
        <source>Fullscreen</source>
        <translation>Цял екран</translation>
    </message>
    <message>
        <source>Windowed</source>
        <translation>В прозорец</translation>
    </message>
    <message>
        <source>Game Shortcuts</source>
        <translation>Преки пътища към игри</translation>
    </message>
    <message>
        <source>Launch Mode</source>
        <translation>Режим на стартиране</translation>
    </message>
    <message>
        <source>Lounge View</source>
        <translation>Изглед Lounge</translation>
    </message>
    <message>
        <source>Desktop</source>
        <translation>Работен плот</translation>
    </message>
    <message>
        <source>Bandwidth Limit</source>
        <translation>Лимит на скоростта</translation>
    </message>
    <message>
        <source>Automatic (recommended)</source>
        <translation>Авто (препоръчително)</translation>
    </message>
    <message>
        <source>3 MBit/s</source>
        <translation>3 Mbps</translation>
    </message>
    <message>
        <source>5 MBit/s</source>
        <translation>5 Mbps</translation>
    </message>
    <message>
        <source>10 MBit/s</source>
        <translation>10 Mbps</translation>
    </message>
    <message>
        <source>15 MBit/s</source>
        <translation>15 Mbps</translation>
    </message>
    <message>
        <source>20 MBit/s</source>
        <translation>20 Mbps</translation>
    </message>
    <message>
        <source>25 MBit/s</source>
        <translation>25 Mbps</translation>
    </message>
    <message>
        <source>30 MBit/s</source>
        <translation>30 Mbps</translation>
    </message>
    <message>
        <source>40 MBit/s</source>
        <translation>40 Mbps</translation>
    </message>
    <message>
        <source>50 MBit/s</source>
        <translation>50 Mbps</translation>
    </message>
    <message>
        <source>75 MBit/s</source>
        <translation>75 Mbps</translation>
    </message>
    <message>
        <source>100 MBit/s</source>
        <translation>100 Mbps</translation>
    </message>
    <message>
        <source>Unlimited</source>
        <translation>Без ограничение</translation>
    </message>
    <message>
        <source>Framerate Limit</source>
        <translation>Лимит на кадрите</translation>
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
        <translation>Лимит на резолюцията</translation>
    </message>
    <message>
        <source>Performance Overlay</source>
        <translation>Слой за производителност</translation>
    </message>
    <message>
        <source>Show Icons</source>
        <translation>Показване на икони</translation>
    </message>
    <message>
        <source>Show Details</source>
        <translation>Показване на подробности</translation>
    </message>
    <message>
        <source>Controller Overlay</source>
        <translation>Слой на контролера</translation>
    </message>
    <message>
        <source>Default Button</source>
        <translation>Бутон по подразбиране</translation>
    </message>
    <message>
        <source>Start Button</source>
        <translation>Бутон Start</translation>
    </message>
    <message>
        <source>Back Button</source>
        <translation>Бутон „Назад“</translation>
    </message>
    <message>
        <source>Guide Button</source>
        <translation>Бутон Guide</translation>
    </message>
    <message>
        <source>Y Button</source>
        <translation>Бутон Y</translation>
    </message>
    <message>
        <source>Hardware Decoding</source>
        <translation>Хардуерно декодиране</translation>
    </message>
    <message>
        <source>Not available</source>
        <translation>Не е налично</translation>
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
        <translation>Мрежа с ниско закъснение</translation>
    </message>
    <message>
        <source>Audio Buffer Size</source>
        <translation>Размер на аудиобуфера</translation>
    </message>
    <message>
        <source>Unspecified</source>
        <translation>Не е зададено</translation>
    </message>
    <message>
        <source>Automatic (20 ms)</source>
        <translation>Автоматично (20 ms)</translation>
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
        <translation>Некомпресиран звук</translation>
    </message>
    <message>
        <source>Automatic (enabled)</source>
        <translation>Автоматично (включено)</translation>
    </message>
    <message>
        <source>My Devices</source>
        <translation>Моите устройства</translation>
    </message>
    <message>
        <source>All Devices</source>
        <translation>Всички устройства</translation>
    </message>
    <message>
        <source>Allow Direct Connection</source>
        <translation>Разрешаване на директна връзка</translation>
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
        <translation>Превключване към бета версия</translation>
    </message>
    <message>
        <source>Switch to public build</source>
        <translation>Превключване към публична версия</translation>
    </message>
    <message>
        <source>Send feedback to %1</source>
        <translation>Изпращане на отзив до %1</translation>
    </message>
    <message>
        <source>Support</source>
        <translation>Поддръжка</translation>
    </message>
    <message>
        <source>Improving Wireless</source>
        <translation>Подобряване на безжичната връзка</translation>
    </message>
    <message>
        <source>Troubleshooting</source>
        <translation>Отстраняване на проблеми</translation>
    </message>
    <message>
        <source>Community</source>
        <translation>Общност</translation>
    </message>
    <message>
        <source>Troubleshoot your device and connect with Kelvo Link users:
%1
</source>
        <translation>Отстранете проблеми с устройството си и се свържете с други потребители на Kelvo Link:
%1
</translation>
    </message>
    <message>
        <source>Or, simply scan this QR code below with your mobile device:</source>
        <translation>Или просто сканирайте QR кода по-долу с мобилното си устройство:</translation>
    </message>
    <message>
        <source>Kelvo Link version %1</source>
        <translation>Kelvo Link версия %1</translation>
    </message>
    <message>
        <source>No support site set</source>
        <translation>Няма зададен сайт за поддръжка</translation>
    </message>
    <message>
        <source>This link has no address yet. Name the support site as %1 in %2.</source>
        <translation>Тази връзка все още няма адрес. Посочете сайта за поддръжка като %1 в %2.</translation>
    </message>
</context>
<context>
    <name>CPanelVirtualHere</name>
    <message>
        <source>VirtualHere Settings</source>
        <translation>Настройки на VirtualHere</translation>
    </message>
    <message>
        <source>USB devices such as racing wheels and joysticks can be shared directly with the remote computer using the third party product VirtualHere, available for purchase in the Kelvo Store.</source>
        <translation>USB устройства, като състезателни волани и джойстици, могат да се споделят директно с отдалечения компютър чрез продукта на трета страна VirtualHere, който може да се закупи от Kelvo Store.</translation>
    </message>
    <message>
        <source>There are no USB devices plugged in.</source>
        <translation>Няма включени USB устройства.</translation>
    </message>
    <message>
        <source>Ignored</source>
        <translation>Пренебрегнато</translation>
    </message>
    <message>
        <source>Shared</source>
        <translation>Споделено</translation>
    </message>
</context>
<context>
    <name>CPanelWelcome</name>
    <message>
        <source>Welcome to Kelvo Link</source>
        <translation>Добре дошли в Kelvo Link</translation>
    </message>
    <message>
        <source>Stream games from your computer with Kelvo.</source>
        <translation>Стриймвайте игри от компютъра си с Kelvo.</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>Първи стъпки</translation>
    </message>
</context>
<context>
    <name>CPresetWidget</name>
    <message>
        <source>Default</source>
        <translation>По подразбиране</translation>
    </message>
    <message>
        <source>Enhanced 1080p</source>
        <translation>Подобрено 1080p</translation>
    </message>
    <message>
        <source>Enhanced 4K</source>
        <translation>Подобрено 4K</translation>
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
        <translation>Сензорен контролер</translation>
    </message>
</context>
</TS>
