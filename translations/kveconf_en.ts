<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="ru_RU">
<context>
    <name>AdcDebugPage</name>
    <message>
        <source>Коды АЦП</source>
        <translation>ADC codes</translation>
    </message>
    <message>
        <source>текущее значение</source>
        <translation>current value</translation>
    </message>
    <message>
        <source>доля</source>
        <translation>share</translation>
    </message>
    <message>
        <source>минимальное</source>
        <translation>minimum</translation>
    </message>
    <message>
        <source>максимальное</source>
        <translation>maximum</translation>
    </message>
    <message>
        <source>размах</source>
        <translation>spread</translation>
    </message>
    <message>
        <source>A1</source>
        <translation>A1</translation>
    </message>
    <message>
        <source>Нет данных</source>
        <translation>No data</translation>
    </message>
    <message>
        <source>A2</source>
        <translation>A2</translation>
    </message>
    <message>
        <source>A4</source>
        <translation>A4</translation>
    </message>
    <message>
        <source>ERR</source>
        <translation>ERR</translation>
    </message>
    <message>
        <source>PWR</source>
        <translation>PWR</translation>
    </message>
    <message>
        <source>Прочитать однократно</source>
        <translation>Read once</translation>
    </message>
    <message>
        <source>Начать циклический опрос</source>
        <translation>Start cyclic reading</translation>
    </message>
    <message>
        <source>Завершить циклический опрос</source>
        <translation>Stop cyclic reading</translation>
    </message>
    <message>
        <source>Обнулить</source>
        <translation>Reset</translation>
    </message>
    <message>
        <source>Запись кодов в файл</source>
        <translation>Log codes to file</translation>
    </message>
</context>
<context>
    <name>AdcPage</name>
    <message>
        <source>Граничное значение кодов АЦП</source>
        <translation>ADC code limits</translation>
    </message>
    <message>
        <source>нижний</source>
        <translation>lower</translation>
    </message>
    <message>
        <source>верхний</source>
        <translation>upper</translation>
    </message>
    <message>
        <source>Код (hex)</source>
        <translation>Code (hex)</translation>
    </message>
    <message>
        <source>использовать</source>
        <translation>use</translation>
    </message>
    <message>
        <source>Преобразование</source>
        <translation>Conversion</translation>
    </message>
    <message>
        <source>Время преобразования канала 1</source>
        <translation>Channel 1 conversion time</translation>
    </message>
    <message>
        <source>Усиление канала 1</source>
        <translation>Channel 1 gain</translation>
    </message>
    <message>
        <source>Усиление канала 2</source>
        <translation>Channel 2 gain</translation>
    </message>
    <message>
        <source>Усреднение при преобразовании</source>
        <translation>Conversion averaging</translation>
    </message>
    <message>
        <source>Циклов до автокалибровки</source>
        <translation>Cycles before self-calibration</translation>
    </message>
    <message>
        <source>Разрешение контроля напряжения питания</source>
        <translation>Supply voltage check enabled</translation>
    </message>
    <message>
        <source>Прочитать</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>Записать</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>Код (hex), нижний</source>
        <translation>Code (hex), lower</translation>
    </message>
    <message>
        <source>Код (hex), верхний</source>
        <translation>Code (hex), upper</translation>
    </message>
    <message>
        <source>Использовать нижний код</source>
        <translation>Use the lower code</translation>
    </message>
    <message>
        <source>Использовать верхний код</source>
        <translation>Use the upper code</translation>
    </message>
</context>
<context>
    <name>CheckPage</name>
    <message>
        <source>Поверка</source>
        <translation>Verification</translation>
    </message>
    <message>
        <source>Точки, % диапазона</source>
        <translation>Points, % of span</translation>
    </message>
    <message>
        <source>Показаний в точке</source>
        <translation>Readings per point</translation>
    </message>
    <message>
        <source>Допустимый разброс</source>
        <translation>Allowed spread</translation>
    </message>
    <message>
        <source>пятая часть допуска</source>
        <translation>a fifth of the tolerance</translation>
    </message>
    <message>
        <source>Допускаемая погрешность, %</source>
        <translation>Permissible error, %</translation>
    </message>
    <message>
        <source>из прибора</source>
        <translation>from the device</translation>
    </message>
    <message>
        <source>Допускаемая вариация, %</source>
        <translation>Permissible hysteresis, %</translation>
    </message>
    <message>
        <source>как погрешность</source>
        <translation>as the error</translation>
    </message>
    <message>
        <source>Интервал поверки, мес.</source>
        <translation>Verification interval, months</translation>
    </message>
    <message>
        <source>Эталон и поверитель</source>
        <translation>Reference and verifier</translation>
    </message>
    <message>
        <source>Эталон</source>
        <translation>Reference</translation>
    </message>
    <message>
        <source>Заводской номер</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>Свидетельство</source>
        <translation>Certificate</translation>
    </message>
    <message>
        <source>Действительно до</source>
        <translation>Valid until</translation>
    </message>
    <message>
        <source>Поверитель</source>
        <translation>Verifier</translation>
    </message>
    <message>
        <source>Условия</source>
        <translation>Conditions</translation>
    </message>
    <message>
        <source>Поверка до настройки</source>
        <translation>As-found check</translation>
    </message>
    <message>
        <source>Подстройка нуля и диапазона</source>
        <translation>Zero and span trimming</translation>
    </message>
    <message>
        <source>Поверка после настройки</source>
        <translation>As-left check</translation>
    </message>
    <message>
        <source>Показание эталона</source>
        <translation>Reference reading</translation>
    </message>
    <message>
        <source>Номинал</source>
        <translation>Nominal</translation>
    </message>
    <message>
        <source>Измерить точку</source>
        <translation>Measure point</translation>
    </message>
    <message>
        <source>Стоп</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Повторить точку</source>
        <translation>Repeat point</translation>
    </message>
    <message>
        <source>Единицы</source>
        <translation>Units</translation>
    </message>
</context>
<context>
    <name>ExchangePage</name>
    <message>
        <source>Параметры связи прибора</source>
        <translation>Device link parameters</translation>
    </message>
    <message>
        <source>Скорость</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>Задержка перед ответом мс</source>
        <translation>Reply delay, ms</translation>
    </message>
    <message>
        <source>Сетевой адрес</source>
        <translation>Network address</translation>
    </message>
    <message>
        <source>Паритет</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>Четный</source>
        <translation>Even</translation>
    </message>
    <message>
        <source>Порядок байт в измеренном значении</source>
        <translation>Byte order of the measured value</translation>
    </message>
    <message>
        <source>Прочитать</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>Записать</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>Модель и версии ПО</source>
        <translation>Model and software versions</translation>
    </message>
    <message>
        <source>Номер прибора в
списке приборов</source>
        <translation>Model number in
the device list</translation>
    </message>
    <message>
        <source>Версия ПО</source>
        <translation>Software version</translation>
    </message>
    <message>
        <source>Версия конструктива</source>
        <translation>Hardware version</translation>
    </message>
    <message>
        <source>Заводской номер и дата изготовления</source>
        <translation>Serial number and date of manufacture</translation>
    </message>
    <message>
        <source>Заводской номер</source>
        <translation>Serial number</translation>
    </message>
    <message>
        <source>(</source>
        <translation>(</translation>
    </message>
    <message>
        <source>длинный</source>
        <translation>long</translation>
    </message>
    <message>
        <source>)</source>
        <translation>)</translation>
    </message>
    <message>
        <source>Дата изготовления</source>
        <translation>Date of manufacture</translation>
    </message>
    <message>
        <source>Число</source>
        <translation>Day</translation>
    </message>
    <message>
        <source>Месяц</source>
        <translation>Month</translation>
    </message>
    <message>
        <source>Год</source>
        <translation>Year</translation>
    </message>
    <message>
        <source>Временной зазор</source>
        <translation>Byte gap</translation>
    </message>
    <message>
        <source>Дополнительный допустимый временной зазор 
между байтами в  мс</source>
        <translation>Additional allowed gap 
between bytes, ms</translation>
    </message>
    <message>
        <source>в приборе</source>
        <translation>in the device</translation>
    </message>
    <message>
        <source>в компьюторе</source>
        <translation>in the computer</translation>
    </message>
    <message>
        <source>Прочитать все на закладке</source>
        <translation>Read all on this page</translation>
    </message>
    <message>
        <source>Записать все на закладке</source>
        <translation>Write all on this page</translation>
    </message>
    <message>
        <source>Номер прибора в списке приборов</source>
        <translation>Device number in the device list</translation>
    </message>
    <message>
        <source>Длинный заводской номер</source>
        <translation>Long serial number</translation>
    </message>
    <message>
        <source>Заводской номер, старшая часть</source>
        <translation>Serial number, high part</translation>
    </message>
    <message>
        <source>Заводской номер, младшая часть</source>
        <translation>Serial number, low part</translation>
    </message>
</context>
<context>
    <name>Form1</name>
    <message>
        <source>Form1</source>
        <translation>Form1</translation>
    </message>
    <message>
        <source>Номер порта</source>
        <translation>Port number</translation>
    </message>
    <message>
        <source>Скорость</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>Сетевой адрес</source>
        <translation>Network address</translation>
    </message>
    <message>
        <source>Паритет</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>Четный</source>
        <translation>Even</translation>
    </message>
    <message>
        <source>Запись обмена в файл</source>
        <translation>Log exchange to file</translation>
    </message>
    <message>
        <source>Выставить INIT</source>
        <translation>Set INIT</translation>
    </message>
    <message>
        <source>Помигать</source>
        <translation>Blink</translation>
    </message>
    <message>
        <source>Параметры обмена</source>
        <translation>Exchange parameters</translation>
    </message>
    <message>
        <source>Файл</source>
        <translation>File</translation>
    </message>
    <message>
        <source>Прочитать профиль настроек из файла</source>
        <translation>Load settings profile from file</translation>
    </message>
    <message>
        <source>Записать профиль настроек в файл</source>
        <translation>Save settings profile to file</translation>
    </message>
    <message>
        <source>Сохранить конфигурацию прибора…</source>
        <translation>Save device configuration…</translation>
    </message>
    <message>
        <source>Восстановить конфигурацию прибора…</source>
        <translation>Restore device configuration…</translation>
    </message>
    <message>
        <source>Инвентаризация линии…</source>
        <translation>Line inventory…</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Ctrl+Q</source>
        <translation>Ctrl+Q</translation>
    </message>
</context>
<context>
    <name>IntegrityPage</name>
    <message>
        <source>Контрольная сумма программной памяти</source>
        <translation>Program memory checksum</translation>
    </message>
    <message>
        <source>Подсчитанная в приборе контрольная сумма</source>
        <translation>Checksum computed by the device</translation>
    </message>
    <message>
        <source>Нет данных</source>
        <translation>No data</translation>
    </message>
    <message>
        <source>Контрольная сумма для сравнения (храниться в приборе)</source>
        <translation>Reference checksum (stored in the device)</translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>Прочитать</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>Переписать</source>
        <translation>Rewrite</translation>
    </message>
</context>
<context>
    <name>LinePollPage</name>
    <message>
        <source>Адреса:</source>
        <translation>Addresses:</translation>
    </message>
    <message>
        <source>1,3,5-7</source>
        <translation>1,3,5-7</translation>
    </message>
    <message>
        <source>Добавить</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>Из результатов поиска</source>
        <translation>From search results</translation>
    </message>
    <message>
        <source>Удалить выбранные</source>
        <translation>Remove selected</translation>
    </message>
    <message>
        <source>Очистить список</source>
        <translation>Clear list</translation>
    </message>
    <message>
        <source>Запустить опрос</source>
        <translation>Start polling</translation>
    </message>
    <message>
        <source>Остановить</source>
        <translation>Stop</translation>
    </message>
    <message>
        <source>Период, мс:</source>
        <translation>Period, ms:</translation>
    </message>
    <message>
        <source>как можно чаще</source>
        <translation>as fast as possible</translation>
    </message>
    <message>
        <source>Журнал CSV</source>
        <translation>CSV log</translation>
    </message>
    <message>
        <source>Сбросить счетчики</source>
        <translation>Reset counters</translation>
    </message>
    <message>
        <source>Адрес</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Линия</source>
        <translation>Line</translation>
    </message>
    <message>
        <source>Зав. номер</source>
        <translation>Serial No.</translation>
    </message>
    <message>
        <source>Текст</source>
        <translation>Text</translation>
    </message>
    <message>
        <source>Значение</source>
        <translation>Value</translation>
    </message>
    <message>
        <source>% диапазона</source>
        <translation>% of span</translation>
    </message>
    <message>
        <source>Темп., °C</source>
        <translation>Temp., °C</translation>
    </message>
    <message>
        <source>Состояние</source>
        <translation>State</translation>
    </message>
    <message>
        <source>Обмен</source>
        <translation>Exchange</translation>
    </message>
    <message>
        <source>Последнее чтение</source>
        <translation>Last reading</translation>
    </message>
    <message>
        <source>Ошибок</source>
        <translation>Errors</translation>
    </message>
    <message>
        <source>Повторов</source>
        <translation>Retries</translation>
    </message>
</context>
<context>
    <name>MeasurementPage</name>
    <message>
        <source>Измеренное значение</source>
        <translation>Measured value</translation>
    </message>
    <message>
        <source>Кодирование плавающего числа</source>
        <translation>Float encoding</translation>
    </message>
    <message>
        <source>Относит. значение</source>
        <translation>Relative value</translation>
    </message>
    <message>
        <source>Температура сенсора</source>
        <translation>Sensor temperature</translation>
    </message>
    <message>
        <source>о</source>
        <translation>°</translation>
    </message>
    <message>
        <source>С</source>
        <translation>C</translation>
    </message>
    <message>
        <source>Состояние измерения</source>
        <translation>Measurement state</translation>
    </message>
    <message>
        <source>Состояние обмена</source>
        <translation>Exchange state</translation>
    </message>
    <message>
        <source>Контакты</source>
        <translation>Contacts</translation>
    </message>
    <message>
        <source>INIT</source>
        <translation>INIT</translation>
    </message>
    <message>
        <source>Установка нуля</source>
        <translation>Zero set</translation>
    </message>
    <message>
        <source>Установки по умолчанию</source>
        <translation>Default settings</translation>
    </message>
    <message>
        <source>Заводские установки</source>
        <translation>Factory settings</translation>
    </message>
    <message>
        <source>Смена стр. индикации</source>
        <translation>Display page change</translation>
    </message>
    <message>
        <source>Чтение</source>
        <translation>Reading</translation>
    </message>
    <message>
        <source>Прочитать однократно</source>
        <translation>Read once</translation>
    </message>
    <message>
        <source>Начать циклический опрос</source>
        <translation>Start cyclic reading</translation>
    </message>
    <message>
        <source>Завершить цикл. опрос</source>
        <translation>Stop cyclic reading</translation>
    </message>
    <message>
        <source>Защелкнуть значение</source>
        <translation>Latch value</translation>
    </message>
    <message>
        <source>Прочитать защелкнутое</source>
        <translation>Read latched value</translation>
    </message>
    <message>
        <source>чтение константы</source>
        <translation>read constant</translation>
    </message>
    <message>
        <source>Запись результатов измерения в файл</source>
        <translation>Log measurements to file</translation>
    </message>
    <message>
        <source>Счетчики</source>
        <translation>Counters</translation>
    </message>
    <message>
        <source>Число циклов обмена</source>
        <translation>Exchange cycles</translation>
    </message>
    <message>
        <source>0</source>
        <translation>0</translation>
    </message>
    <message>
        <source>Ошибки в измерении</source>
        <translation>Measurement errors</translation>
    </message>
    <message>
        <source>Ошибки в обмене</source>
        <translation>Exchange errors</translation>
    </message>
    <message>
        <source>Переспросы</source>
        <translation>Retries</translation>
    </message>
    <message>
        <source>Сброс счетчиков циклов и ошибок</source>
        <translation>Reset cycle and error counters</translation>
    </message>
</context>
<context>
    <name>MetranPage</name>
    <message>
        <source>Параметры используемые для совместимости с Метраном (носят справочный характер)</source>
        <translation>Parameters for Metran compatibility (for reference only)</translation>
    </message>
    <message>
        <source>Исполнение по типу сенсора</source>
        <translation>Sensor type version</translation>
    </message>
    <message>
        <source>Исполнение по кислороду</source>
        <translation>Oxygen version</translation>
    </message>
    <message>
        <source>Климатическое исполнение</source>
        <translation>Climatic version</translation>
    </message>
    <message>
        <source>Исполнение по применению</source>
        <translation>Application version</translation>
    </message>
    <message>
        <source>Точность</source>
        <translation>Accuracy</translation>
    </message>
    <message>
        <source>Код материала</source>
        <translation>Material code</translation>
    </message>
    <message>
        <source>Пользовательский текст</source>
        <translation>User text</translation>
    </message>
    <message>
        <source>Прочитать</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>Записать</source>
        <translation>Write</translation>
    </message>
</context>
<context>
    <name>PolynomialPage</name>
    <message>
        <source>Коэффициенты полинома</source>
        <translation>Polynomial coefficients</translation>
    </message>
    <message>
        <source>A0</source>
        <translation>A0</translation>
    </message>
    <message>
        <source>A1</source>
        <translation>A1</translation>
    </message>
    <message>
        <source>A2</source>
        <translation>A2</translation>
    </message>
    <message>
        <source>A3</source>
        <translation>A3</translation>
    </message>
    <message>
        <source>A4</source>
        <translation>A4</translation>
    </message>
    <message>
        <source>A5</source>
        <translation>A5</translation>
    </message>
    <message>
        <source>A6</source>
        <translation>A6</translation>
    </message>
    <message>
        <source>A7</source>
        <translation>A7</translation>
    </message>
    <message>
        <source>A8</source>
        <translation>A8</translation>
    </message>
    <message>
        <source>A9</source>
        <translation>A9</translation>
    </message>
    <message>
        <source>B0</source>
        <translation>B0</translation>
    </message>
    <message>
        <source>B1</source>
        <translation>B1</translation>
    </message>
    <message>
        <source>B2</source>
        <translation>B2</translation>
    </message>
    <message>
        <source>B3</source>
        <translation>B3</translation>
    </message>
    <message>
        <source>B4</source>
        <translation>B4</translation>
    </message>
    <message>
        <source>B5</source>
        <translation>B5</translation>
    </message>
    <message>
        <source>B6</source>
        <translation>B6</translation>
    </message>
    <message>
        <source>B7</source>
        <translation>B7</translation>
    </message>
    <message>
        <source>B8</source>
        <translation>B8</translation>
    </message>
    <message>
        <source>B9</source>
        <translation>B9</translation>
    </message>
    <message>
        <source>C0</source>
        <translation>C0</translation>
    </message>
    <message>
        <source>C1</source>
        <translation>C1</translation>
    </message>
    <message>
        <source>C2</source>
        <translation>C2</translation>
    </message>
    <message>
        <source>C3</source>
        <translation>C3</translation>
    </message>
    <message>
        <source>C4</source>
        <translation>C4</translation>
    </message>
    <message>
        <source>C5</source>
        <translation>C5</translation>
    </message>
    <message>
        <source>C6</source>
        <translation>C6</translation>
    </message>
    <message>
        <source>C7</source>
        <translation>C7</translation>
    </message>
    <message>
        <source>C8</source>
        <translation>C8</translation>
    </message>
    <message>
        <source>C9</source>
        <translation>C9</translation>
    </message>
    <message>
        <source>D0</source>
        <translation>D0</translation>
    </message>
    <message>
        <source>D1</source>
        <translation>D1</translation>
    </message>
    <message>
        <source>D2</source>
        <translation>D2</translation>
    </message>
    <message>
        <source>D3</source>
        <translation>D3</translation>
    </message>
    <message>
        <source>D4</source>
        <translation>D4</translation>
    </message>
    <message>
        <source>D5</source>
        <translation>D5</translation>
    </message>
    <message>
        <source>D6</source>
        <translation>D6</translation>
    </message>
    <message>
        <source>D7</source>
        <translation>D7</translation>
    </message>
    <message>
        <source>D8</source>
        <translation>D8</translation>
    </message>
    <message>
        <source>D9</source>
        <translation>D9</translation>
    </message>
    <message>
        <source>E0</source>
        <translation>E0</translation>
    </message>
    <message>
        <source>E1</source>
        <translation>E1</translation>
    </message>
    <message>
        <source>E2</source>
        <translation>E2</translation>
    </message>
    <message>
        <source>E3</source>
        <translation>E3</translation>
    </message>
    <message>
        <source>E4</source>
        <translation>E4</translation>
    </message>
    <message>
        <source>E5</source>
        <translation>E5</translation>
    </message>
    <message>
        <source>E6</source>
        <translation>E6</translation>
    </message>
    <message>
        <source>E7</source>
        <translation>E7</translation>
    </message>
    <message>
        <source>E8</source>
        <translation>E8</translation>
    </message>
    <message>
        <source>E9</source>
        <translation>E9</translation>
    </message>
    <message>
        <source>F0</source>
        <translation>F0</translation>
    </message>
    <message>
        <source>F1</source>
        <translation>F1</translation>
    </message>
    <message>
        <source>F2</source>
        <translation>F2</translation>
    </message>
    <message>
        <source>F3</source>
        <translation>F3</translation>
    </message>
    <message>
        <source>F4</source>
        <translation>F4</translation>
    </message>
    <message>
        <source>F5</source>
        <translation>F5</translation>
    </message>
    <message>
        <source>F6</source>
        <translation>F6</translation>
    </message>
    <message>
        <source>F7</source>
        <translation>F7</translation>
    </message>
    <message>
        <source>F8</source>
        <translation>F8</translation>
    </message>
    <message>
        <source>F9</source>
        <translation>F9</translation>
    </message>
    <message>
        <source>X</source>
        <translation>X</translation>
    </message>
    <message>
        <source>M1</source>
        <translation>M1</translation>
    </message>
    <message>
        <source>M2</source>
        <translation>M2</translation>
    </message>
    <message>
        <source>S0</source>
        <translation>S0</translation>
    </message>
    <message>
        <source>S1</source>
        <translation>S1</translation>
    </message>
    <message>
        <source>S2</source>
        <translation>S2</translation>
    </message>
    <message>
        <source>S3</source>
        <translation>S3</translation>
    </message>
    <message>
        <source>Полином в приборе</source>
        <translation>Polynomial in the device</translation>
    </message>
    <message>
        <source>Прочитать</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>Записать</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>Файл полиномов</source>
        <translation>Polynomial file</translation>
    </message>
    <message>
        <source>из файла</source>
        <translation>from file</translation>
    </message>
    <message>
        <source>в файл</source>
        <translation>to file</translation>
    </message>
    <message>
        <source>Головка</source>
        <translation>Sensor head</translation>
    </message>
    <message>
        <source>Считать из головки</source>
        <translation>Load from head</translation>
    </message>
    <message>
        <source>Прочитать код ошибки загрузки</source>
        <translation>Read load error code</translation>
    </message>
    <message>
        <source>Проверять номер головки при включении</source>
        <translation>Check head number at power-up</translation>
    </message>
    <message>
        <source>прошло %v с</source>
        <translation>%v s elapsed</translation>
    </message>
    <message>
        <source>Не ждать</source>
        <translation>Don&apos;t wait</translation>
    </message>
</context>
<context>
    <name>ProcessingDebugPage</name>
    <message>
        <source>Результаты измерения и его дальнейшей обработки</source>
        <translation>Measurement results and their processing</translation>
    </message>
    <message>
        <source>IZMPsenskpa</source>
        <translation>IZMPsenskpa</translation>
    </message>
    <message>
        <source>Нет данных</source>
        <translation>No data</translation>
    </message>
    <message>
        <source>кПа</source>
        <translation>kPa</translation>
    </message>
    <message>
        <source>IZMPsd</source>
        <translation>IZMPsd</translation>
    </message>
    <message>
        <source>IZMPsensun</source>
        <translation>IZMPsensun</translation>
    </message>
    <message>
        <source>IZMPavr</source>
        <translation>IZMPavr</translation>
    </message>
    <message>
        <source>IZMPcutoff</source>
        <translation>IZMPcutoff</translation>
    </message>
    <message>
        <source>IZMPsqr</source>
        <translation>IZMPsqr</translation>
    </message>
    <message>
        <source>IZMTF</source>
        <translation>IZMTF</translation>
    </message>
    <message>
        <source>°С</source>
        <translation>°C</translation>
    </message>
    <message>
        <source>CPUTF</source>
        <translation>CPUTF</translation>
    </message>
    <message>
        <source>IZMERR</source>
        <translation>IZMERR</translation>
    </message>
    <message>
        <source>-</source>
        <translation>-</translation>
    </message>
    <message>
        <source>STATP</source>
        <translation>STATP</translation>
    </message>
    <message>
        <source>Прочитать однократно</source>
        <translation>Read once</translation>
    </message>
    <message>
        <source>Начать циклической опрос</source>
        <translation>Start cyclic reading</translation>
    </message>
    <message>
        <source>Остановить циклический опрос</source>
        <translation>Stop cyclic reading</translation>
    </message>
    <message>
        <source>Запись в файл</source>
        <translation>Log to file</translation>
    </message>
</context>
<context>
    <name>SearchPage</name>
    <message>
        <source>Скорости для поиска</source>
        <translation>Baud rates to search</translation>
    </message>
    <message>
        <source>1200</source>
        <translation>1200</translation>
    </message>
    <message>
        <source>2400</source>
        <translation>2400</translation>
    </message>
    <message>
        <source>4800</source>
        <translation>4800</translation>
    </message>
    <message>
        <source>9600</source>
        <translation>9600</translation>
    </message>
    <message>
        <source>19200</source>
        <translation>19200</translation>
    </message>
    <message>
        <source>38400</source>
        <translation>38400</translation>
    </message>
    <message>
        <source>57600</source>
        <translation>57600</translation>
    </message>
    <message>
        <source>115200</source>
        <translation>115200</translation>
    </message>
    <message>
        <source>Паритет</source>
        <translation>Parity</translation>
    </message>
    <message>
        <source>нет</source>
        <translation>none</translation>
    </message>
    <message>
        <source>нечетный</source>
        <translation>odd</translation>
    </message>
    <message>
        <source>четный</source>
        <translation>even</translation>
    </message>
    <message>
        <source>Диапазон адресов для поиска</source>
        <translation>Address range to search</translation>
    </message>
    <message>
        <source>Начальный</source>
        <translation>First</translation>
    </message>
    <message>
        <source>Последний</source>
        <translation>Last</translation>
    </message>
    <message>
        <source>Начать поиск</source>
        <translation>Start search</translation>
    </message>
    <message>
        <source>Остановить поиск</source>
        <translation>Stop search</translation>
    </message>
    <message>
        <source>Быстрый поиск</source>
        <translation>Fast search</translation>
    </message>
    <message>
        <source>Найденные приборы</source>
        <translation>Devices found</translation>
    </message>
    <message>
        <source>Сохранить список в файл…</source>
        <translation>Save list to file…</translation>
    </message>
    <message>
        <source>Инвентаризация линии…</source>
        <translation>Line inventory…</translation>
    </message>
</context>
<context>
    <name>SensorPage</name>
    <message>
        <source>Выходное значение</source>
        <translation>Output value</translation>
    </message>
    <message>
        <source>Единицы измерения</source>
        <translation>Units</translation>
    </message>
    <message>
        <source>Время демпфирования T90, с</source>
        <translation>Damping time T90, s</translation>
    </message>
    <message>
        <source>Число цифр после запятой в индикации</source>
        <translation>Decimal places on the display</translation>
    </message>
    <message>
        <source>Диапазоны</source>
        <translation>Ranges</translation>
    </message>
    <message>
        <source>Диапазон датчика в кПа</source>
        <translation>Sensor range, kPa</translation>
    </message>
    <message>
        <source>Диапазон преобразования в кПа</source>
        <translation>Measuring range, kPa</translation>
    </message>
    <message>
        <source>НПИ</source>
        <translation>LRV</translation>
    </message>
    <message>
        <source>ВПИ</source>
        <translation>URV</translation>
    </message>
    <message>
        <source>Хранится в приборе, не записывается</source>
        <translation>Kept in the device, not written</translation>
    </message>
    <message>
        <source>Выход за диапазон и отсечки, % от диапазона</source>
        <translation>Overrange and cut-offs, % of span</translation>
    </message>
    <message>
        <source>Выход за нижнюю границу без ошибки</source>
        <translation>Allowed under-range without error</translation>
    </message>
    <message>
        <source>Выход за верхнюю границу без ошибки</source>
        <translation>Allowed over-range without error</translation>
    </message>
    <message>
        <source>Отсечка в нуле</source>
        <translation>Zero cut-off</translation>
    </message>
    <message>
        <source>Отсечка на краях диапазона</source>
        <translation>Cut-off at the range ends</translation>
    </message>
    <message>
        <source>Корнеизвлечение</source>
        <translation>Square root</translation>
    </message>
    <message>
        <source>Линейный участок вблизи нуля, %</source>
        <translation>Linear zone near zero, %</translation>
    </message>
    <message>
        <source>Настройки датчика</source>
        <translation>Sensor settings</translation>
    </message>
    <message>
        <source>Прочитать</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>Записать</source>
        <translation>Write</translation>
    </message>
    <message>
        <source>Кнопка прибора</source>
        <translation>Device button</translation>
    </message>
    <message>
        <source>Коррекция нуля по геркону (кнопке)</source>
        <translation>Zero correction by reed switch (button)</translation>
    </message>
    <message>
        <source>Переход на заводские установки по кнопке</source>
        <translation>Return to factory settings by button</translation>
    </message>
    <message>
        <source>Тексты</source>
        <translation>Texts</translation>
    </message>
    <message>
        <source>Тип конструктива</source>
        <translation>Design type</translation>
    </message>
    <message>
        <source>Модель</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>Верхний предел</source>
        <translation>Upper limit</translation>
    </message>
    <message>
        <source>Единицы</source>
        <translation>Units</translation>
    </message>
    <message>
        <source>Скопировать</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Пользовательский текст</source>
        <translation>User text</translation>
    </message>
    <message>
        <source>Сенсор</source>
        <translation>Sensor</translation>
    </message>
    <message>
        <source>Единицы изм. сенсора</source>
        <translation>Sensor units</translation>
    </message>
    <message>
        <source>Класс точности</source>
        <translation>Accuracy class</translation>
    </message>
    <message>
        <source>Номер сенсора</source>
        <translation>Sensor number</translation>
    </message>
    <message>
        <source>Заводские установки</source>
        <translation>Factory settings</translation>
    </message>
    <message>
        <source>Сделать заводскими установками</source>
        <translation>Save as factory settings</translation>
    </message>
    <message>
        <source>Перейти на заводские установки</source>
        <translation>Restore factory settings</translation>
    </message>
    <message>
        <source>Смещение и подстройка диапазона</source>
        <translation>Zero shift and span trim</translation>
    </message>
    <message>
        <source>Смещение</source>
        <translation>Shift</translation>
    </message>
    <message>
        <source>Диапазон</source>
        <translation>Span</translation>
    </message>
    <message>
        <source>Сдвиг шкалы</source>
        <translation>Scale shift</translation>
    </message>
    <message>
        <source>Польз. диапазон</source>
        <translation>User span</translation>
    </message>
    <message>
        <source>Польз. ноль</source>
        <translation>User zero</translation>
    </message>
    <message>
        <source>Автонастройка</source>
        <translation>Auto-adjustment</translation>
    </message>
    <message>
        <source>Подбор параметров подстройки значения канала</source>
        <translation>Finding the channel&apos;s trim values</translation>
    </message>
    <message>
        <source>Измеренное значение</source>
        <translation>Measured value</translation>
    </message>
    <message>
        <source>Требуемое значение</source>
        <translation>Required value</translation>
    </message>
    <message>
        <source>Подстроить 0</source>
        <translation>Trim zero</translation>
    </message>
    <message>
        <source>Подстройка</source>
        <translation>Trim</translation>
    </message>
    <message>
        <source>Диапазон diap</source>
        <translation>Span diap</translation>
    </message>
    <message>
        <source>Подстроить диапазон</source>
        <translation>Trim span</translation>
    </message>
    <message>
        <source>Выход</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>Диапазон датчика в кПа, минимум</source>
        <translation>Sensor range in kPa, minimum</translation>
    </message>
    <message>
        <source>Диапазон датчика в кПа, максимум</source>
        <translation>Sensor range in kPa, maximum</translation>
    </message>
    <message>
        <source>Выход за нижнюю границу без ошибки, %</source>
        <translation>Below the lower limit without error, %</translation>
    </message>
    <message>
        <source>Выход за верхнюю границу без ошибки, %</source>
        <translation>Above the upper limit without error, %</translation>
    </message>
    <message>
        <source>Отсечка в нуле, %</source>
        <translation>Cut-off at zero, %</translation>
    </message>
    <message>
        <source>Отсечка на краях диапазона, %</source>
        <translation>Cut-off at the range ends, %</translation>
    </message>
    <message>
        <source>Доля линейного участка вблизи нуля, %</source>
        <translation>Share of the linear part near zero, %</translation>
    </message>
    <message>
        <source>Не используется</source>
        <translation>Not used</translation>
    </message>
    <message>
        <source>Величина смещения</source>
        <translation>Shift value</translation>
    </message>
    <message>
        <source>Требуемое значение при подстройке нуля</source>
        <translation>Target value for the zero trim</translation>
    </message>
    <message>
        <source>Величина подстройки диапазона</source>
        <translation>Span trim value</translation>
    </message>
    <message>
        <source>Требуемое значение при подстройке диапазона</source>
        <translation>Target value for the span trim</translation>
    </message>
</context>
<context>
    <name>UserRegistersPage</name>
    <message>
        <source>Пользовательские регистры</source>
        <translation>User registers</translation>
    </message>
    <message>
        <source>Прочитать</source>
        <translation>Read</translation>
    </message>
    <message>
        <source>Записать</source>
        <translation>Write</translation>
    </message>
</context>
<context>
    <name>kve::AdcDebugPage</name>
    <message>
        <source>Чтение кодов АЦП успешно осуществлено.</source>
        <translation>ADC codes read successfully.</translation>
    </message>
</context>
<context>
    <name>kve::AdcPage</name>
    <message>
        <source>Чтение параметров АЦП успешно осуществлено.</source>
        <translation>ADC settings read successfully.</translation>
    </message>
    <message>
        <source>Данные настроек АЦП будут переписаны.</source>
        <translation>ADC settings will be overwritten.</translation>
    </message>
    <message>
        <source>Запись параметров АЦП успешно осуществлена.</source>
        <translation>ADC settings written successfully.</translation>
    </message>
</context>
<context>
    <name>kve::AdcView</name>
    <message>
        <source>Данные числа циклов перед автокалибровкой не удается представить числом. Проверьте поле ввода.</source>
        <translation>The number of cycles before self-calibration is not a number. Check the input field.</translation>
    </message>
    <message>
        <source>Данные нижнего граничного значения кодов АЦП не удается представить числом. Проверьте поле ввода.</source>
        <translation>The lower ADC code limit is not a number. Check the input field.</translation>
    </message>
    <message>
        <source>Данные верхнего граничного значения кодов АЦП не удается представить числом. Проверьте поле ввода.</source>
        <translation>The upper ADC code limit is not a number. Check the input field.</translation>
    </message>
</context>
<context>
    <name>kve::AddressList</name>
    <message>
        <source>Адрес «%1» вне диапазона %2…%3 (0 — широковещательный, на него приборы не отвечают).</source>
        <translation>Address «%1» is outside %2…%3 (0 is the broadcast address, devices do not answer it).</translation>
    </message>
    <message>
        <source>«%1» — не адрес и не диапазон адресов. Пример списка: 1,3,5-7.</source>
        <translation>«%1» is neither an address nor an address range. Example list: 1,3,5-7.</translation>
    </message>
    <message>
        <source>Не задан ни один адрес. Пример списка: 1,3,5-7.</source>
        <translation>No address given. Example list: 1,3,5-7.</translation>
    </message>
    <message>
        <source>В списке адресов пустой элемент (две запятые подряд или запятая в конце).</source>
        <translation>The address list has an empty item (two commas in a row or a comma at the end).</translation>
    </message>
    <message>
        <source>Диапазон «%1» задан от большего адреса к меньшему.</source>
        <translation>Range «%1» runs from the higher address to the lower.</translation>
    </message>
</context>
<context>
    <name>kve::BusSearch</name>
    <message>
        <source>нечетный паритет</source>
        <translation>odd parity</translation>
    </message>
    <message>
        <source>четный паритет</source>
        <translation>even parity</translation>
    </message>
    <message>
        <source>без паритета</source>
        <translation>no parity</translation>
    </message>
    <message>
        <source>нечёт. пар.</source>
        <translation>odd par.</translation>
    </message>
    <message>
        <source>чет. пар.</source>
        <translation>even par.</translation>
    </message>
    <message>
        <source>без парит.</source>
        <translation>no par.</translation>
    </message>
    <message>
        <source>Процедура поиска завершена пользователем.</source>
        <translation>The search was stopped by the user.</translation>
    </message>
    <message>
        <source>Процедура поиска завершена.На линии слишком много приборов.</source>
        <translation>The search has ended. There are too many devices on the line.</translation>
    </message>
    <message>
        <source>Процедура поиска завершена.</source>
        <translation>The search has ended.</translation>
    </message>
    <message>
        <source>Проверяется скорость %1 %2 номер прибора %3</source>
        <translation>Checking baud rate %1 %2 device address %3</translation>
    </message>
    <message>
        <source>Осталось комбинаций: %1 из %2</source>
        <translation>Combinations left: %1 of %2</translation>
    </message>
    <message>
        <source>, время станет известно после первого опроса</source>
        <translation>, the time will be known after the first poll</translation>
    </message>
    <message>
        <source>, времени: около %1</source>
        <translation>, time left: about %1</translation>
    </message>
    <message>
        <source>Приборы не найдены.</source>
        <translation>No devices found.</translation>
    </message>
    <message>
        <source>Найдено приборов: %1.</source>
        <translation>Devices found: %1.</translation>
    </message>
    <message>
        <source>Скорость %1  %2 Сет. номер %3</source>
        <translation>Baud rate %1  %2 Address %3</translation>
    </message>
    <message>
        <source>Ход поиска</source>
        <translation>Search progress</translation>
    </message>
</context>
<context>
    <name>kve::CalibrationCheck</name>
    <message>
        <source>Точка поверки &quot;%1&quot; должна быть числом от 0 до 100 (% диапазона).</source>
        <translation>Check point &quot;%1&quot; must be a number from 0 to 100 (% of span).</translation>
    </message>
    <message>
        <source>Число точек поверки должно быть от %1 до %2, задано %3.</source>
        <translation>The number of check points must be from %1 to %2, %3 given.</translation>
    </message>
    <message>
        <source>годен</source>
        <translation>pass</translation>
    </message>
    <message>
        <source>годен, на границе допуска</source>
        <translation>pass, at the tolerance limit</translation>
    </message>
    <message>
        <source>не годен</source>
        <translation>fail</translation>
    </message>
    <message>
        <source>не завершена</source>
        <translation>incomplete</translation>
    </message>
</context>
<context>
    <name>kve::CheckPage</name>
    <message>
        <source>Ход</source>
        <translation>Stroke</translation>
    </message>
    <message>
        <source>Точка, %</source>
        <translation>Point, %</translation>
    </message>
    <message>
        <source>Подать</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>Эталон</source>
        <translation>Reference</translation>
    </message>
    <message>
        <source>Прибор</source>
        <translation>Device</translation>
    </message>
    <message>
        <source>Разброс</source>
        <translation>Spread</translation>
    </message>
    <message>
        <source>Погрешность</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>γ, %</source>
        <translation>γ, %</translation>
    </message>
    <message>
        <source>Вариация, %</source>
        <translation>Hysteresis, %</translation>
    </message>
    <message>
        <source>Вывод</source>
        <translation>Result</translation>
    </message>
    <message>
        <source>Число показаний в точке должно быть от %1 до %2.</source>
        <translation>The number of readings per point must be from %1 to %2.</translation>
    </message>
    <message>
        <source>Класс точности прибора &quot;%1&quot; не является числом. Введите допускаемую погрешность в % диапазона.</source>
        <translation>The device&apos;s accuracy class &quot;%1&quot; is not a number. Enter the permissible error in % of span.</translation>
    </message>
    <message>
        <source>Допускаемая вариация должна быть числом больше 0.</source>
        <translation>The permissible hysteresis must be a number greater than 0.</translation>
    </message>
    <message>
        <source>Диапазон прибора не имеет ширины: поверять не по чему.</source>
        <translation>The device&apos;s range has no width: there is nothing to check against.</translation>
    </message>
    <message>
        <source>Допустимый разброс должен быть числом не меньше 0 (в единицах прибора).</source>
        <translation>The allowed spread must be a number not less than 0 (in device units).</translation>
    </message>
    <message>
        <source>Прибор %1, адрес %2, диапазон %3 … %4 %5, класс точности &quot;%6&quot;</source>
        <translation>Device %1, address %2, range %3 … %4 %5, accuracy class &quot;%6&quot;</translation>
    </message>
    <message>
        <source>Показание эталона не удается представить числом. Проверьте поле ввода.</source>
        <translation>The reference reading is not a number. Check the input field.</translation>
    </message>
    <message>
        <source>Показание %1 %2; разброс последних %3 из %4: %5 %2 (допуск %6)</source>
        <translation>Reading %1 %2; spread of the last %3 of %4: %5 %2 (tolerance %6)</translation>
    </message>
    <message>
        <source>Точка %1 измерена: среднее %2 %3, разброс %4 %3.</source>
        <translation>Point %1 measured: mean %2 %3, spread %4 %3.</translation>
    </message>
    <message>
        <source>Измерение точки остановлено.</source>
        <translation>Point measurement stopped.</translation>
    </message>
    <message>
        <source>Нет результатов поверки: сначала проведите поверку.</source>
        <translation>No verification results: run a verification first.</translation>
    </message>
    <message>
        <source>Свидетельство № %1 записано:
%2
%3</source>
        <translation>Certificate No. %1 saved:
%2
%3</translation>
    </message>
    <message>
        <source>Начните поверку до настройки.</source>
        <translation>Start the as-found check.</translation>
    </message>
    <message>
        <source>Все точки измерены (%1).</source>
        <translation>All points measured (%1).</translation>
    </message>
    <message>
        <source>Точка %1 из %2 (%3 %): подайте %4 %5</source>
        <translation>Point %1 of %2 (%3 %): apply %4 %5</translation>
    </message>
    <message>
        <source>вверх</source>
        <translation>up</translation>
    </message>
    <message>
        <source>вниз</source>
        <translation>down</translation>
    </message>
    <message>
        <source>Заключение %1: %2</source>
        <translation>Conclusion %1: %2</translation>
    </message>
</context>
<context>
    <name>kve::CheckRun</name>
    <message>
        <source>Показания не установились за %1 измерений: разброс последних %2 — %3 при допуске %4.</source>
        <translation>The readings did not settle within %1 measurements: the spread of the last %2 is %3 with a tolerance of %4.</translation>
    </message>
    <message>
        <source>до настройки</source>
        <translation>as found</translation>
    </message>
    <message>
        <source>после настройки</source>
        <translation>as left</translation>
    </message>
</context>
<context>
    <name>kve::ChoiceLists</name>
    <message>
        <source>Обычное</source>
        <translation>Standard</translation>
    </message>
    <message>
        <source>Кислородное</source>
        <translation>Oxygen</translation>
    </message>
    <message>
        <source>Общепромышленное</source>
        <translation>General industrial</translation>
    </message>
</context>
<context>
    <name>kve::CoefficientFiles</name>
    <message>
        <source>Полиномы (*.pol);;Все файлы (*)</source>
        <translation>Polynomials (*.pol);;All files (*)</translation>
    </message>
</context>
<context>
    <name>kve::DiagnosticsView</name>
    <message>
        <source>АЦП не ответил </source>
        <translation>ADC did not answer </translation>
    </message>
    <message>
        <source>Ниже диапазона </source>
        <translation>Below range </translation>
    </message>
    <message>
        <source>Выше диапазона </source>
        <translation>Above range </translation>
    </message>
    <message>
        <source>АЦП  Err </source>
        <translation>ADC  Err </translation>
    </message>
    <message>
        <source>Питание вне допуска </source>
        <translation>Supply out of tolerance </translation>
    </message>
    <message>
        <source>Ошибка в вычислениях </source>
        <translation>Calculation error </translation>
    </message>
    <message>
        <source>Не прочитался параметр из памяти сенсора </source>
        <translation>Sensor memory parameter not read </translation>
    </message>
    <message>
        <source>Контр. сумма программной памяти </source>
        <translation>Program memory checksum </translation>
    </message>
    <message>
        <source>Демпфирование </source>
        <translation>Damping </translation>
    </message>
    <message>
        <source>Корнеизвлечение </source>
        <translation>Square root </translation>
    </message>
    <message>
        <source>Коррекция </source>
        <translation>Correction </translation>
    </message>
    <message>
        <source>Код ошибки АЦП</source>
        <translation>ADC error code</translation>
    </message>
    <message>
        <source> АЦП не ответил</source>
        <translation> ADC did not answer</translation>
    </message>
    <message>
        <source>Код ошибки в измерении</source>
        <translation>Measurement error code</translation>
    </message>
    <message>
        <source> Плав. число: </source>
        <translation> Float: </translation>
    </message>
    <message>
        <source>Единицы: </source>
        <translation>Units: </translation>
    </message>
    <message>
        <source>Обработки нет</source>
        <translation>No processing</translation>
    </message>
</context>
<context>
    <name>kve::Dialogs</name>
    <message>
        <source>Подтвердите действие</source>
        <translation>Confirm action</translation>
    </message>
    <message>
        <source>Результат операции</source>
        <translation>Operation result</translation>
    </message>
    <message>
        <source>Ошибка ввода</source>
        <translation>Input error</translation>
    </message>
    <message>
        <source>Предупреждение при вводе ввода</source>
        <translation>Input warning</translation>
    </message>
    <message>
        <source>Критическое значение</source>
        <translation>Critical value</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
</context>
<context>
    <name>kve::DumpText</name>
    <message>
        <source>Раздел [%1] встречается в файле дважды (строки %2 и %3).</source>
        <translation>Section [%1] occurs twice in the file (lines %2 and %3).</translation>
    </message>
    <message>
        <source>В разделе [%1] ключ %2 задан дважды (строки %3 и %4).</source>
        <translation>Key %2 is given twice in section [%1] (lines %3 and %4).</translation>
    </message>
    <message>
        <source>Это не сохранённая конфигурация прибора: нет раздела [DUMP] с ключом format.</source>
        <translation>This is not a saved device configuration: there is no [DUMP] section with a format key.</translation>
    </message>
    <message>
        <source>Конфигурация сохранена в формате %1, а эта версия читает только формат %2.</source>
        <translation>The configuration was saved in format %1, and this version reads only format %2.</translation>
    </message>
</context>
<context>
    <name>kve::ExchangePage</name>
    <message>
        <source>Данные конфигурации будут переписаны?.</source>
        <translation>The configuration data will be overwritten. Continue?</translation>
    </message>
    <message>
        <source>Идет запись параметров обмена</source>
        <translation>Writing exchange parameters</translation>
    </message>
    <message>
        <source>Идет обмен с прибором</source>
        <translation>Exchanging data with the device</translation>
    </message>
    <message>
        <source>Сообщение</source>
        <translation>Message</translation>
    </message>
    <message>
        <source>Чтение порядка байт в плавающем числе успешно осуществлено.</source>
        <translation>Float byte order read successfully.</translation>
    </message>
    <message>
        <source>Идет запись защиты от записи параметров</source>
        <translation>Writing the write protection</translation>
    </message>
    <message>
        <source>Запись параметров обмена модуля успешно осуществлена.</source>
        <translation>Device exchange parameters written successfully.</translation>
    </message>
    <message>
        <source>Предупреждение.</source>
        <translation>Warning.</translation>
    </message>
    <message>
        <source>Прибор находится в INIT режиме. Будьте внимательны при выборе параметров обмена.</source>
        <translation>The device is in INIT mode. Take care when choosing the exchange parameters.</translation>
    </message>
    <message>
        <source>Чтение заводского номера и даты изготовления успешно осуществлено.</source>
        <translation>Serial number and date of manufacture read successfully.</translation>
    </message>
    <message>
        <source>Запись заводского номера и даты изготовления успешно осуществлена.</source>
        <translation>Serial number and date of manufacture written successfully.</translation>
    </message>
    <message>
        <source>Чтение кода модели и версий ПО успешно осуществлено.</source>
        <translation>Model code and software versions read successfully.</translation>
    </message>
    <message>
        <source>Запись кода модели и версий ПО успешно осуществлена.</source>
        <translation>Model code and software versions written successfully.</translation>
    </message>
    <message>
        <source>Чтение дополнительного временного зазора между байтами успешно осуществлено.</source>
        <translation>Additional byte gap read successfully.</translation>
    </message>
    <message>
        <source>Временной зазор между байтами будет изменен?</source>
        <translation>The byte gap will be changed. Continue?</translation>
    </message>
    <message>
        <source>Запись дополнительного временного зазора между байтами успешно осуществлена.</source>
        <translation>Additional byte gap written successfully.</translation>
    </message>
    <message>
        <source>Чтение всех параметров закладки успешно осуществлено.</source>
        <translation>All parameters of the page read successfully.</translation>
    </message>
    <message>
        <source>Запись всех параметров закладки успешно осуществлена.</source>
        <translation>All parameters of the page written successfully.</translation>
    </message>
</context>
<context>
    <name>kve::ExchangeView</name>
    <message>
        <source>нечетный паритет </source>
        <translation>odd parity </translation>
    </message>
    <message>
        <source>четный паритет </source>
        <translation>even parity </translation>
    </message>
    <message>
        <source>без паритета </source>
        <translation>no parity </translation>
    </message>
    <message>
        <source>Вводимое время задержки не получается представить целым числом.</source>
        <translation>The reply delay entered is not an integer.</translation>
    </message>
    <message>
        <source>Время задержки будет ограничено 255 мс.</source>
        <translation>The reply delay will be limited to 255 ms.</translation>
    </message>
    <message>
        <source>Вводимые данные версии железа не получается представить целым числом.</source>
        <translation>The hardware version entered is not an integer.</translation>
    </message>
    <message>
        <source>Вводимые данные версии ПО не получается представить целым числом.</source>
        <translation>The software version entered is not an integer.</translation>
    </message>
    <message>
        <source>Прибору можно назначить сетевой адрес от 1 до 247: с адресом %1 он перестанет отвечать.</source>
        <translation>A device can be given a network address from 1 to 247: at address %1 it would stop answering.</translation>
    </message>
    <message>
        <source>Вводимые данные заводского номера не получается представить целым числом.</source>
        <translation>The serial number entered is not an integer.</translation>
    </message>
    <message>
        <source>Вводимые данные не получается представить целым числом.</source>
        <translation>The value entered is not an integer.</translation>
    </message>
    <message>
        <source>Запись данных не будет производиться.</source>
        <translation>Nothing will be written.</translation>
    </message>
    <message>
        <source>Временной зазор между байтами в приборе задается целым числом от 0 до 255.</source>
        <translation>The byte gap in the device is an integer from 0 to 255.</translation>
    </message>
    <message>
        <source>Временной зазор между байтами в компьютере задается целым числом от 0 до 255.</source>
        <translation>The byte gap in the computer is an integer from 0 to 255.</translation>
    </message>
</context>
<context>
    <name>kve::Hints</name>
    <message>
        <source>Выставить параметры обмена с модулем в режиме INIT</source>
        <translation>Set the exchange parameters for the device in INIT mode</translation>
    </message>
    <message>
        <source>Включить мигание светодиода в модуле </source>
        <translation>Make the device&apos;s LED blink </translation>
    </message>
    <message>
        <source>Разрешение использования проверки паритета при обмене</source>
        <translation>Use parity checking in the exchange</translation>
    </message>
    <message>
        <source>При обмене используется проверка на четный паритет</source>
        <translation>The exchange uses even parity</translation>
    </message>
    <message>
        <source>При выставлении флажка пишем лог обмена в файл</source>
        <translation>When checked, the exchange is logged to a file</translation>
    </message>
    <message>
        <source>Номер порта</source>
        <translation>Port number</translation>
    </message>
    <message>
        <source>Скорость обмена</source>
        <translation>Baud rate</translation>
    </message>
    <message>
        <source>Сетевой номер модуля</source>
        <translation>Device network address</translation>
    </message>
    <message>
        <source>Прочитать текущее измеренное значение</source>
        <translation>Read the current measured value</translation>
    </message>
    <message>
        <source>Начать циклическое чтение измеренного значения</source>
        <translation>Start cyclic reading of the measured value</translation>
    </message>
    <message>
        <source>Остановить циклическое чтение измеренного значения</source>
        <translation>Stop cyclic reading of the measured value</translation>
    </message>
    <message>
        <source>В прибор передается команда &apos;Защелкнуть&apos; </source>
        <translation>Sends the &apos;Latch&apos; command to the device </translation>
    </message>
    <message>
        <source>Прочитать защелкнутое по команде &apos;Защелкнуть&apos; значение</source>
        <translation>Read the value latched by the &apos;Latch&apos; command</translation>
    </message>
    <message>
        <source>Сбросить счетчики циклов запросов и обнаруженных ошибок</source>
        <translation>Reset the request cycle and error counters</translation>
    </message>
    <message>
        <source>При выставлении флажка будут читаться константные значения</source>
        <translation>When checked, constant values are read</translation>
    </message>
    <message>
        <source>При выставлении флажка пишем измеренные значения в файл</source>
        <translation>When checked, measured values are logged to a file</translation>
    </message>
    <message>
        <source>Разместить сформированную текстовую строку</source>
        <translation>Place the composed text string</translation>
    </message>
    <message>
        <source>Прочитать настройки датчика</source>
        <translation>Read the sensor settings</translation>
    </message>
    <message>
        <source>Записать настройки датчика</source>
        <translation>Write the sensor settings</translation>
    </message>
    <message>
        <source>Данные прибора будут скопированы в область заводских установок</source>
        <translation>The device&apos;s data will be copied to the factory settings area</translation>
    </message>
    <message>
        <source>Данные из области заводских установок будут скопированы в рабочие параметры прибора</source>
        <translation>The factory settings will be copied to the device&apos;s working parameters</translation>
    </message>
    <message>
        <source>Значения смещения и подстройки будут рассчитанны в полуавтоматическом режиме</source>
        <translation>Shift and trim values will be calculated semi-automatically</translation>
    </message>
    <message>
        <source>Прочитать подстройку и смещение.</source>
        <translation>Read trim and shift.</translation>
    </message>
    <message>
        <source>Записать подстройку и смещение.</source>
        <translation>Write trim and shift.</translation>
    </message>
    <message>
        <source>Прочитать результат измерения, смещение, подстройку диапазона</source>
        <translation>Read the measured value, shift and span trim</translation>
    </message>
    <message>
        <source>Запустить процедуру подстройки смещения</source>
        <translation>Start the zero shift adjustment</translation>
    </message>
    <message>
        <source>Записать смещение</source>
        <translation>Write the shift</translation>
    </message>
    <message>
        <source>Запустить процедуру подстройки диапазона</source>
        <translation>Start the span trim adjustment</translation>
    </message>
    <message>
        <source>Записать подстройку диапазона</source>
        <translation>Write the span trim</translation>
    </message>
    <message>
        <source>Выход из автоматической подстройки смещения и подстройки диапазона</source>
        <translation>Leave the automatic shift and span trim adjustment</translation>
    </message>
    <message>
        <source>Разрешен выход вниз в % от диапазона без появления ошибки</source>
        <translation>Allowed excursion below the range, % of span, without an error</translation>
    </message>
    <message>
        <source>Разрешен выход вверх в % от диапазона без появления ошибки</source>
        <translation>Allowed excursion above the range, % of span, without an error</translation>
    </message>
    <message>
        <source>Разрешен переход на заводские установки по кнопке</source>
        <translation>Return to factory settings by button allowed</translation>
    </message>
    <message>
        <source>Разрешена коррекция нуля по геркону (или кнопке)</source>
        <translation>Zero correction by reed switch (or button) allowed</translation>
    </message>
    <message>
        <source>Используется корнеизвлечение</source>
        <translation>Square root extraction is used</translation>
    </message>
    <message>
        <source>Используется линеаризация корнеизвлечения</source>
        <translation>Linearisation of the square root is used</translation>
    </message>
    <message>
        <source>Используется отсечка измеренного значения в 0</source>
        <translation>The measured value is cut off to 0</translation>
    </message>
    <message>
        <source>Используется отсечка измеренного значения нак раях диапазона</source>
        <translation>The measured value is cut off at the range ends</translation>
    </message>
    <message>
        <source>Тип датчика</source>
        <translation>Sensor type</translation>
    </message>
    <message>
        <source>Диапазон давления</source>
        <translation>Pressure range</translation>
    </message>
    <message>
        <source>Единицы измерения</source>
        <translation>Units</translation>
    </message>
    <message>
        <source> Время установления 90% уровня от величины скачка в сек</source>
        <translation> Time to reach 90% of a step change, s</translation>
    </message>
    <message>
        <source>Число цифр после запятой, при индикации измеренного значения.</source>
        <translation>Decimal places shown for the measured value.</translation>
    </message>
    <message>
        <source>Минимум диапазона измерения сенсора</source>
        <translation>Minimum of the sensor&apos;s measuring range</translation>
    </message>
    <message>
        <source>Максимум диапазона измерения сенсора</source>
        <translation>Maximum of the sensor&apos;s measuring range</translation>
    </message>
    <message>
        <source>Минимум диапазона измерения</source>
        <translation>Lower range value</translation>
    </message>
    <message>
        <source>Максимум диапазона измерения</source>
        <translation>Upper range value</translation>
    </message>
    <message>
        <source>Выход за нижнюю границу без ошибки</source>
        <translation>Allowed under-range without error</translation>
    </message>
    <message>
        <source>Выход за верхнюю границу без ошибки</source>
        <translation>Allowed over-range without error</translation>
    </message>
    <message>
        <source>Название типа конструктива 32 символа</source>
        <translation>Design type name, 32 characters</translation>
    </message>
    <message>
        <source>Пользовательский текст 16 символов</source>
        <translation>User text, 16 characters</translation>
    </message>
    <message>
        <source>Доля диапазона, где измеренное значение вблизи нуля будет линейным</source>
        <translation>Share of the span in which the measured value near zero is linear</translation>
    </message>
    <message>
        <source>Измеренное значение вблизи 0 будет обнуляться</source>
        <translation>The measured value near 0 is set to zero</translation>
    </message>
    <message>
        <source>Измеренное значение вблизи краев диапазона будет равно значению края диапазона. Если минимум диапазона -0 , то этот параметр заменит собой отсечку в нуле.</source>
        <translation>The measured value near the range ends equals the range end. If the lower range value is -0, this parameter replaces the zero cut-off.</translation>
    </message>
    <message>
        <source>Смещение значения измерения в текущих единицах. Не более 30% от диапазона измерения.</source>
        <translation>Measured value shift in the current units. At most 30% of the measuring range.</translation>
    </message>
    <message>
        <source>Масштабирование значения измерения. Не более 2% от диапазона измерения.</source>
        <translation>Measured value scaling. At most 2% of the measuring range.</translation>
    </message>
    <message>
        <source>Сдвиг шкалы в текущих единицах. Не более 30% от диапазона измерения.</source>
        <translation>Scale shift in the current units. At most 30% of the measuring range.</translation>
    </message>
    <message>
        <source>Пользовательское масштабирование значения измерения.  Не более 2% от диапазона измерения.</source>
        <translation>User scaling of the measured value.  At most 2% of the measuring range.</translation>
    </message>
    <message>
        <source>Пользовательская подстройка нуля в текущих единицах. Не более 30% от диапазона измерения.</source>
        <translation>User zero trim in the current units. At most 30% of the measuring range.</translation>
    </message>
    <message>
        <source>Величина смещения</source>
        <translation>Shift value</translation>
    </message>
    <message>
        <source>Величина,которую надо получить,изменив величину смещения</source>
        <translation>The value to obtain by changing the shift</translation>
    </message>
    <message>
        <source>Величина подстройки диапазона</source>
        <translation>Span trim value</translation>
    </message>
    <message>
        <source>Величина,которую надо получить,изменив подстройку диапазона</source>
        <translation>The value to obtain by changing the span trim</translation>
    </message>
    <message>
        <source>Прочитать настройки АЦП</source>
        <translation>Read the ADC settings</translation>
    </message>
    <message>
        <source>Записать настройки АЦП</source>
        <translation>Write the ADC settings</translation>
    </message>
    <message>
        <source>Разрешено использование граничных значений кодов АЦП</source>
        <translation>Use of the ADC code limits allowed</translation>
    </message>
    <message>
        <source>Разрешен анализ величины напряжения питания</source>
        <translation>Supply voltage check allowed</translation>
    </message>
    <message>
        <source>Время одиночного преобразования</source>
        <translation>Single conversion time</translation>
    </message>
    <message>
        <source>Усиление  канала 1</source>
        <translation>Channel 1 gain</translation>
    </message>
    <message>
        <source>Усиление  канала 2</source>
        <translation>Channel 2 gain</translation>
    </message>
    <message>
        <source>Число усреднений при преобразовании</source>
        <translation>Number of averages per conversion</translation>
    </message>
    <message>
        <source>Нижнее граничное значение кодов АЦП</source>
        <translation>Lower ADC code limit</translation>
    </message>
    <message>
        <source>Верхнее граничное значение кодов АЦП</source>
        <translation>Upper ADC code limit</translation>
    </message>
    <message>
        <source>Прочитать из файла коэффициенты полиномов</source>
        <translation>Load polynomial coefficients from a file</translation>
    </message>
    <message>
        <source>Записать в файл коэффициенты полиномов</source>
        <translation>Save polynomial coefficients to a file</translation>
    </message>
    <message>
        <source>Считать данные из головки.</source>
        <translation>Load data from the sensor head.</translation>
    </message>
    <message>
        <source>Считать коды ошибок декодирования параметров из головки.</source>
        <translation>Read the head&apos;s parameter decoding error codes.</translation>
    </message>
    <message>
        <source>Прочитать разрешение анализа номера головки.</source>
        <translation>Read whether the head number check is enabled.</translation>
    </message>
    <message>
        <source>Записать анализ номера головки.</source>
        <translation>Write the head number check.</translation>
    </message>
    <message>
        <source>Прочитать градуировки из модуля</source>
        <translation>Read the calibration from the device</translation>
    </message>
    <message>
        <source>Записать градуировки в модуль</source>
        <translation>Write the calibration to the device</translation>
    </message>
    <message>
        <source>Разрешена проверка совпадения номера головки в памяти головки и памяти прибора</source>
        <translation>Check that the head number in the head&apos;s memory matches the device&apos;s</translation>
    </message>
    <message>
        <source>Сколько секунд прибор считывает полиномы из головки и не отвечает (обычно чуть менее минуты)</source>
        <translation>How many seconds the device has been loading polynomials from the head without answering (usually just under a minute)</translation>
    </message>
    <message>
        <source>Не ждать ответа прибора после чтения из головки (он может не отвечать ещё до минуты)</source>
        <translation>Don&apos;t wait for the device after loading from the head (it may not answer for up to a minute)</translation>
    </message>
    <message>
        <source>Прочитать порядок байт в плавающем числе.</source>
        <translation>Read the float byte order.</translation>
    </message>
    <message>
        <source>Записать параметры связи</source>
        <translation>Write the link parameters</translation>
    </message>
    <message>
        <source>Прочитать заводской номер и дату изготовления</source>
        <translation>Read the serial number and date of manufacture</translation>
    </message>
    <message>
        <source>Записать заводской номер и дату изготовления</source>
        <translation>Write the serial number and date of manufacture</translation>
    </message>
    <message>
        <source>Прочитать модель и версии ПО</source>
        <translation>Read the model and software versions</translation>
    </message>
    <message>
        <source>Записать модель и версии ПО</source>
        <translation>Write the model and software versions</translation>
    </message>
    <message>
        <source>Прочитать дополнительный временной зазор между байтами.</source>
        <translation>Read the additional byte gap.</translation>
    </message>
    <message>
        <source>Записать дополнительный временной зазор между байтами.</source>
        <translation>Write the additional byte gap.</translation>
    </message>
    <message>
        <source>Прочитать все общие параметры</source>
        <translation>Read all general parameters</translation>
    </message>
    <message>
        <source>Записать все общие параметры</source>
        <translation>Write all general parameters</translation>
    </message>
    <message>
        <source>В качестве номера используется одно длинное число.</source>
        <translation>The serial number is one long number.</translation>
    </message>
    <message>
        <source>Новая скорость обмена</source>
        <translation>New baud rate</translation>
    </message>
    <message>
        <source>Новый номер модуля</source>
        <translation>New device address</translation>
    </message>
    <message>
        <source>Вид упаковки байт перед передачей плавающего числа результата измерения</source>
        <translation>Byte packing of the measured value&apos;s float</translation>
    </message>
    <message>
        <source>Число изготовления</source>
        <translation>Day of manufacture</translation>
    </message>
    <message>
        <source>Месяц изготовления</source>
        <translation>Month of manufacture</translation>
    </message>
    <message>
        <source>Год изготовления</source>
        <translation>Year of manufacture</translation>
    </message>
    <message>
        <source>Дополнительный временной зазор в приборе в мс</source>
        <translation>Additional byte gap in the device, ms</translation>
    </message>
    <message>
        <source>Дополнительный временной зазор в программе в мс</source>
        <translation>Additional byte gap in the program, ms</translation>
    </message>
    <message>
        <source>Дополнительная задержка прибора в мс перед ответом</source>
        <translation>Additional device delay before replying, ms</translation>
    </message>
    <message>
        <source>Модель модуля (для опознавания некоторыми программами). Десятичное число</source>
        <translation>Device model (for identification by some programs). Decimal number</translation>
    </message>
    <message>
        <source>Версия ПО модуля. Десятичное число.</source>
        <translation>Device software version. Decimal number.</translation>
    </message>
    <message>
        <source>Версия конструкции модуля. Десятичное число.</source>
        <translation>Device hardware version. Decimal number.</translation>
    </message>
    <message>
        <source>Заводской номер.  Десятичное число 0...65&apos;535.</source>
        <translation>Serial number.  Decimal number 0...65&apos;535.</translation>
    </message>
    <message>
        <source>Заводской номер.  Десятичное число 0...4&apos;294&apos;967&apos;295.</source>
        <translation>Serial number.  Decimal number 0...4&apos;294&apos;967&apos;295.</translation>
    </message>
    <message>
        <source>Обнулить величины размаха разброса</source>
        <translation>Reset the spread values</translation>
    </message>
    <message>
        <source>Прочитать однократно коды АЦП</source>
        <translation>Read the ADC codes once</translation>
    </message>
    <message>
        <source>Начать циклическое чтение кодов АЦП</source>
        <translation>Start cyclic reading of the ADC codes</translation>
    </message>
    <message>
        <source>Остановить циклическое чтение кодов АЦП</source>
        <translation>Stop cyclic reading of the ADC codes</translation>
    </message>
    <message>
        <source>При выставлении флажка пишем коды АЦП в файл</source>
        <translation>When checked, ADC codes are logged to a file</translation>
    </message>
    <message>
        <source>Код АЦП диагонали моста для давления, макс значение 0xff&apos;ff&apos;ff.</source>
        <translation>ADC code of the bridge diagonal for pressure, max value 0xff&apos;ff&apos;ff.</translation>
    </message>
    <message>
        <source>Доля кода АЦП диагонали моста в полной шкале АЦП</source>
        <translation>Share of the bridge diagonal&apos;s ADC code in the ADC&apos;s full scale</translation>
    </message>
    <message>
        <source>Код АЦП диагонали моста для температуры,  макс значение 0xff&apos;ff&apos;ff.</source>
        <translation>ADC code of the bridge diagonal for temperature,  max value 0xff&apos;ff&apos;ff.</translation>
    </message>
    <message>
        <source>Доля кода АЦП при измерении температуры в полной шкале АЦП</source>
        <translation>Share of the temperature ADC code in the ADC&apos;s full scale</translation>
    </message>
    <message>
        <source>Код АЦП процессора при измерении температуры кристалла, макс значение 0x3&apos;ff.</source>
        <translation>Processor ADC code of the chip temperature, max value 0x3&apos;ff.</translation>
    </message>
    <message>
        <source>Коды ошибок декодирования параметров из головки</source>
        <translation>Parameter decoding error codes of the head</translation>
    </message>
    <message>
        <source>Кода АЦП при измерении напряжения питания</source>
        <translation>ADC code of the supply voltage</translation>
    </message>
    <message>
        <source>Однократно прочитать промежуточные результаты обсчета</source>
        <translation>Read the intermediate processing results once</translation>
    </message>
    <message>
        <source>Запустить циклическое чтение промежуточных результатов обсчета</source>
        <translation>Start cyclic reading of the intermediate processing results</translation>
    </message>
    <message>
        <source>Остановить циклическое чтение результатов обсчета</source>
        <translation>Stop cyclic reading of the processing results</translation>
    </message>
    <message>
        <source>При выставлении флажка результаты промежуточных вычислений будут писаться в файл</source>
        <translation>When checked, the intermediate results are logged to a file</translation>
    </message>
    <message>
        <source>Полученное сразу после рассчетов по полиномам давление в кПа</source>
        <translation>Pressure in kPa right after the polynomial calculation</translation>
    </message>
    <message>
        <source>Скорректированное смещением и подстройкой диапазона давление в кПа</source>
        <translation>Pressure in kPa corrected by shift and span trim</translation>
    </message>
    <message>
        <source>Давление переведено в выбранные единицы</source>
        <translation>Pressure converted to the chosen units</translation>
    </message>
    <message>
        <source>Обработано усреднением</source>
        <translation>Averaged</translation>
    </message>
    <message>
        <source>Наложены отсечки</source>
        <translation>Cut-offs applied</translation>
    </message>
    <message>
        <source>Наложено извлечение корня квадратного</source>
        <translation>Square root applied</translation>
    </message>
    <message>
        <source>Температура сенсора, рассчитанная по тензомосту</source>
        <translation>Sensor temperature calculated from the strain bridge</translation>
    </message>
    <message>
        <source>Температура кристалла процессора</source>
        <translation>Processor chip temperature</translation>
    </message>
    <message>
        <source>Код ошибки в измеренном значении в hex представлении</source>
        <translation>Error code of the measured value in hex</translation>
    </message>
    <message>
        <source>Статус значения измерения в hex представлении</source>
        <translation>Status of the measured value in hex</translation>
    </message>
    <message>
        <source>Начать поиск модулей</source>
        <translation>Start searching for devices</translation>
    </message>
    <message>
        <source>Остановить поиск модулей</source>
        <translation>Stop searching for devices</translation>
    </message>
    <message>
        <source>Модуль будет искаться на скорости 1200</source>
        <translation>Search for devices at 1200 baud</translation>
    </message>
    <message>
        <source>Модуль будет искаться на скорости 2400</source>
        <translation>Search for devices at 2400 baud</translation>
    </message>
    <message>
        <source>Модуль будет искаться на скорости 4800</source>
        <translation>Search for devices at 4800 baud</translation>
    </message>
    <message>
        <source>Модуль будет искаться на скорости 9600</source>
        <translation>Search for devices at 9600 baud</translation>
    </message>
    <message>
        <source>Модуль будет искаться на скорости 19200</source>
        <translation>Search for devices at 19200 baud</translation>
    </message>
    <message>
        <source>Модуль будет искаться на скорости 38400</source>
        <translation>Search for devices at 38400 baud</translation>
    </message>
    <message>
        <source>Модуль будет искаться на скорости 57600</source>
        <translation>Search for devices at 57600 baud</translation>
    </message>
    <message>
        <source>Модуль будет искаться на скорости 115200</source>
        <translation>Search for devices at 115200 baud</translation>
    </message>
    <message>
        <source>Модуль будет искаться обменом без паритета</source>
        <translation>Search for devices without parity</translation>
    </message>
    <message>
        <source>Модуль будет искаться обменом с нечетным паритетом</source>
        <translation>Search for devices with odd parity</translation>
    </message>
    <message>
        <source>Модуль будет искаться обменом с четным паритетом</source>
        <translation>Search for devices with even parity</translation>
    </message>
    <message>
        <source>Начальный адрес поиска</source>
        <translation>First search address</translation>
    </message>
    <message>
        <source>Последний адрес поиска</source>
        <translation>Last search address</translation>
    </message>
    <message>
        <source>Список найденных устройств</source>
        <translation>List of devices found</translation>
    </message>
    <message>
        <source>Остановить график, не прерывая чтения; повторное нажатие продолжает его</source>
        <translation>Pause the chart without stopping the reading; press again to resume</translation>
    </message>
    <message>
        <source>Стереть все точки графика</source>
        <translation>Clear all chart points</translation>
    </message>
    <message>
        <source>Показать по вертикали весь диапазон прибора вместо масштаба по показанным значениям</source>
        <translation>Show the device&apos;s whole range vertically instead of scaling to the values shown</translation>
    </message>
    <message>
        <source>Записать точки графика в файл CSV</source>
        <translation>Save the chart points to a CSV file</translation>
    </message>
    <message>
        <source>Найти приборы с выбранными скоростями, паритетами и адресами, прочитать каждый и записать отчет (HTML, CSV, JSON) и конфигурации приборов в новую папку</source>
        <translation>Find devices at the chosen baud rates, parities and addresses, read each one and save a report (HTML, CSV, JSON) and the device configurations in a new folder</translation>
    </message>
    <message>
        <source>Записать список найденных приборов в файл CSV: скорость, паритет, сетевой номер</source>
        <translation>Save the list of devices found to a CSV file: baud rate, parity, address</translation>
    </message>
    <message>
        <source>Каждая комбинация опрашивается один раз, и ответ ждется не дольше самой большой задержки ответа прибора (255 мс),
а не весь тайм-аут обмена с повторами: поиск идет во много раз быстрее и находит те же приборы.
Подходит, когда прибор подключен к COM-порту или USB-адаптеру напрямую. Через преобразователь в Ethernet,
радиомодем и другие каналы с задержкой ответ может опоздать, и прибор не будет найден: тогда ищите без этого флажка.</source>
        <translation>Each combination is polled once, and the answer is awaited no longer than the device&apos;s longest reply delay (255 ms),
not the whole exchange time-out with retries: the search is many times faster and finds the same devices.
Suitable when the device is connected to a COM port or USB adapter directly. Through an Ethernet converter,
radio modem or other delaying channels the answer may come late and the device is not found: then search without this option.</translation>
    </message>
    <message>
        <source>Из прибора будут прочитаны значение контрольной суммы для сравнения и подсчитанное значение контрольной суммы</source>
        <translation>The reference checksum and the computed checksum will be read from the device</translation>
    </message>
    <message>
        <source>В прибор будет записано значение контрольной суммы для сравнения</source>
        <translation>The reference checksum will be written to the device</translation>
    </message>
    <message>
        <source>Прочитать дополнительные параметры.</source>
        <translation>Read the additional parameters.</translation>
    </message>
    <message>
        <source>Записать дополнительные параметры.</source>
        <translation>Write the additional parameters.</translation>
    </message>
    <message>
        <source>Исполнение по кислороду.</source>
        <translation>Oxygen version.</translation>
    </message>
    <message>
        <source>Обозначение климатического исполнения.</source>
        <translation>Climatic version designation.</translation>
    </message>
    <message>
        <source>Обозначение исполнения по назначению.</source>
        <translation>Application version designation.</translation>
    </message>
    <message>
        <source>Исполнение по типу сенсора. Число от 0 до 65535</source>
        <translation>Sensor type version. Number from 0 to 65535</translation>
    </message>
    <message>
        <source>Точность в %.</source>
        <translation>Accuracy in %.</translation>
    </message>
    <message>
        <source>Код материала. Число от 0 до 127</source>
        <translation>Material code. Number from 0 to 127</translation>
    </message>
    <message>
        <source>Текст. 32 символа.</source>
        <translation>Text. 32 characters.</translation>
    </message>
    <message>
        <source>Прочитать пользовательские регистры.</source>
        <translation>Read the user registers.</translation>
    </message>
    <message>
        <source>Записать пользовательские регистры.</source>
        <translation>Write the user registers.</translation>
    </message>
    <message>
        <source>Значения пользовательских регистров в HEX виде.</source>
        <translation>User register values in HEX.</translation>
    </message>
    <message>
        <source>Адреса через запятую и диапазоны через дефис (1,3,5-7); опрашиваются на скорости и паритете строки связи.</source>
        <translation>Addresses separated by commas and ranges by hyphens (1,3,5-7); polled at the link bar&apos;s baud rate and parity.</translation>
    </message>
    <message>
        <source>Приборы, найденные последним поиском, каждый на своей скорости и паритете.</source>
        <translation>Devices found by the last search, each at its own baud rate and parity.</translation>
    </message>
    <message>
        <source>Время от начала одного цикла опроса до начала следующего; 0 — следующий цикл сразу.</source>
        <translation>Time from the start of one poll cycle to the start of the next; 0 starts the next cycle at once.</translation>
    </message>
    <message>
        <source>Файл line_ДАТА_ВРЕМЯ.csv в рабочей папке: строка на цикл, новый файл в полночь и при смене списка приборов.</source>
        <translation>File line_DATE_TIME.csv in the working folder: one line per cycle, a new file at midnight and when the device list changes.</translation>
    </message>
    <message>
        <source>Левая кнопка мыши ставит маркер 1, правая — маркер 2.</source>
        <translation>The left mouse button sets marker 1, the right one marker 2.</translation>
    </message>
    <message>
        <source>Отрезок между маркерами, а без них — показанный.</source>
        <translation>The interval between the markers, or without them the one shown.</translation>
    </message>
    <message>
        <source>Точки поверки в % диапазона прибора, от 3 до 21: вверх до наибольшей, затем вниз.</source>
        <translation>Check points in % of the device&apos;s span, 3 to 21: up to the highest, then down.</translation>
    </message>
    <message>
        <source>Сколько показаний усредняется в точке.</source>
        <translation>How many readings are averaged at a point.</translation>
    </message>
    <message>
        <source>Наибольший разброс усредняемых показаний в единицах прибора. Пусто: пятая часть допуска.</source>
        <translation>The largest spread of the averaged readings in device units. Empty: a fifth of the tolerance.</translation>
    </message>
    <message>
        <source>Показание эталона. Пусто: номинальное давление точки.</source>
        <translation>Reference reading. Empty: the point&apos;s nominal pressure.</translation>
    </message>
    <message>
        <source>Прочитать прибор и начать поверку до настройки.</source>
        <translation>Read the device and start the as-found check.</translation>
    </message>
    <message>
        <source>Прочитать прибор и начать поверку после настройки.</source>
        <translation>Read the device and start the as-left check.</translation>
    </message>
    <message>
        <source>Дождаться установившихся показаний и усреднить их.</source>
        <translation>Wait for settled readings and average them.</translation>
    </message>
    <message>
        <source>Измерить выбранную в таблице точку заново.</source>
        <translation>Measure the point selected in the table again.</translation>
    </message>
    <message>
        <source>Остановить измерение точки.</source>
        <translation>Stop measuring the point.</translation>
    </message>
    <message>
        <source>Перейти к подстройке нуля и диапазона на странице &quot;Настройки датчика&quot;.</source>
        <translation>Go to zero and span trimming on the &quot;Sensor settings&quot; page.</translation>
    </message>
    <message>
        <source>Записать свидетельство (PDF) и все показания (CSV) в папку заводского номера.</source>
        <translation>Save the certificate (PDF) and all readings (CSV) in the serial number&apos;s folder.</translation>
    </message>
</context>
<context>
    <name>kve::IntegrityPage</name>
    <message>
        <source>Контрольная сумма программной памяти и значение для сравнения прочитаны из прибора.</source>
        <translation>The program memory checksum and the reference value were read from the device.</translation>
    </message>
    <message>
        <source>Контрольная сумма прочитается из прибора будет записана в него, как значение для сравнения.</source>
        <translation>The checksum will be read from the device and written to it as the reference value.</translation>
    </message>
    <message>
        <source>Контрольная сумма прочитанная из прибора записана в него как значение для сравнения.</source>
        <translation>The checksum read from the device was written to it as the reference value.</translation>
    </message>
</context>
<context>
    <name>kve::Inventory</name>
    <message>
        <source>Прибор %1 из %2 (адрес %3, %4, %5): %6</source>
        <translation>Device %1 of %2 (address %3, %4, %5): %6</translation>
    </message>
    <message>
        <source>проверка идентичности</source>
        <translation>identity check</translation>
    </message>
</context>
<context>
    <name>kve::InventoryCompare</name>
    <message>
        <source>Не удалось прочитать %1.</source>
        <translation>Could not read %1.</translation>
    </message>
    <message>
        <source>В папке %1 нет файла %2: это не инвентаризация.</source>
        <translation>Folder %1 has no file %2: this is not an inventory.</translation>
    </message>
    <message>
        <source>Файл %1 повреждён или записан не этой программой.</source>
        <translation>File %1 is damaged or was not written by this program.</translation>
    </message>
    <message>
        <source>Файл %1: у прибора неверные скорость, паритет или адрес.</source>
        <translation>File %1: the device&apos;s baud rate, parity or address is invalid.</translation>
    </message>
</context>
<context>
    <name>kve::InventoryReport</name>
    <message>
        <source>Не удалось создать папку %1.</source>
        <translation>Could not create folder %1.</translation>
    </message>
    <message>
        <source>Не удалось создать папку инвентаризации в %1: нет права записи или диск недоступен.</source>
        <translation>Could not create the inventory folder in %1: no write permission or the disk is unavailable.</translation>
    </message>
    <message>
        <source>В папке %1 нет свободного имени для новой инвентаризации.</source>
        <translation>Folder %1 has no free name for a new inventory.</translation>
    </message>
    <message>
        <source>Не удалось записать %1%2</source>
        <translation>Could not write %1%2</translation>
    </message>
</context>
<context>
    <name>kve::LinePoll</name>
    <message>
        <source>нечёт</source>
        <translation>odd</translation>
    </message>
    <message>
        <source>чёт</source>
        <translation>even</translation>
    </message>
    <message>
        <source>без паритета</source>
        <translation>no parity</translation>
    </message>
    <message>
        <source>как в строке связи</source>
        <translation>as in the link bar</translation>
    </message>
    <message>
        <source>Ошибка измерения</source>
        <translation>Measurement error</translation>
    </message>
    <message>
        <source>Норма (после переспроса)</source>
        <translation>Normal (after a retry)</translation>
    </message>
    <message>
        <source>Норма</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>Нет ответа</source>
        <translation>No answer</translation>
    </message>
    <message>
        <source>Исключение %1</source>
        <translation>Exception %1</translation>
    </message>
    <message>
        <source>Ошибка обмена 0x%1</source>
        <translation>Exchange error 0x%1</translation>
    </message>
</context>
<context>
    <name>kve::LinePollPage</name>
    <message>
        <source>Список приборов пуст</source>
        <translation>The device list is empty</translation>
    </message>
    <message>
        <source>Приборов: %1</source>
        <translation>Devices: %1</translation>
    </message>
    <message>
        <source>Последний поиск не нашел ни одного прибора. Запустите поиск на странице «Поиск» или введите адреса.</source>
        <translation>The last search found no device. Run a search on the &quot;Search&quot; page or enter addresses.</translation>
    </message>
    <message>
        <source>Подтвердите действие</source>
        <translation>Confirm action</translation>
    </message>
    <message>
        <source>Убрать все приборы из списка опроса?</source>
        <translation>Remove all devices from the poll list?</translation>
    </message>
    <message>
        <source>Список приборов пуст: введите адреса или возьмите найденные поиском.</source>
        <translation>The device list is empty: enter addresses or take those found by the search.</translation>
    </message>
    <message>
        <source>Не удалось записать журнал опроса линии в «%1».</source>
        <translation>Could not write the line poll log to «%1».</translation>
    </message>
</context>
<context>
    <name>kve::LineTrendChart</name>
    <message>
        <source>10 мин</source>
        <translation>10 min</translation>
    </message>
    <message>
        <source>30 мин</source>
        <translation>30 min</translation>
    </message>
    <message>
        <source>1 ч</source>
        <translation>1 h</translation>
    </message>
    <message>
        <source>6 ч</source>
        <translation>6 h</translation>
    </message>
    <message>
        <source>24 ч</source>
        <translation>24 h</translation>
    </message>
    <message>
        <source>Пауза</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Очистить</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>В % диапазона</source>
        <translation>In % of span</translation>
    </message>
    <message>
        <source>Сохранить CSV…</source>
        <translation>Save CSV…</translation>
    </message>
    <message>
        <source>Сохранить PNG…</source>
        <translation>Save PNG…</translation>
    </message>
    <message>
        <source>Адрес</source>
        <translation>Address</translation>
    </message>
    <message>
        <source>Мин.</source>
        <translation>Min.</translation>
    </message>
    <message>
        <source>Макс.</source>
        <translation>Max.</translation>
    </message>
    <message>
        <source>Среднее</source>
        <translation>Mean</translation>
    </message>
    <message>
        <source>СКО</source>
        <translation>Std. dev.</translation>
    </message>
    <message>
        <source>Точек</source>
        <translation>Points</translation>
    </message>
    <message>
        <source>Адрес %1</source>
        <translation>Address %1</translation>
    </message>
    <message>
        <source>% диапазона</source>
        <translation>% of span</translation>
    </message>
    <message>
        <source>в единицах каждого прибора</source>
        <translation>in each device&apos;s units</translation>
    </message>
    <message>
        <source>Сохранить тренд линии</source>
        <translation>Save line trend</translation>
    </message>
    <message>
        <source>CSV (*.csv);;Все файлы (*)</source>
        <translation>CSV (*.csv);;All files (*)</translation>
    </message>
    <message>
        <source>Сохранить картинку тренда</source>
        <translation>Save trend picture</translation>
    </message>
    <message>
        <source>PNG (*.png);;Все файлы (*)</source>
        <translation>PNG (*.png);;All files (*)</translation>
    </message>
    <message>
        <source>Интервал</source>
        <translation>Interval</translation>
    </message>
</context>
<context>
    <name>kve::LinkBar</name>
    <message>
        <source> нечетный паритет </source>
        <translation> odd parity </translation>
    </message>
    <message>
        <source> четный паритет </source>
        <translation> even parity </translation>
    </message>
    <message>
        <source> без паритета </source>
        <translation> no parity </translation>
    </message>
    <message>
        <source>(tcp: линию задает сервер, скорость и паритет — только для тайм-аутов)</source>
        <translation>(tcp: the server sets the line; baud rate and parity only set the time-outs)</translation>
    </message>
    <message>
        <source>нечетный паритет</source>
        <translation>odd parity</translation>
    </message>
    <message>
        <source>четный паритет</source>
        <translation>even parity</translation>
    </message>
    <message>
        <source>без паритета</source>
        <translation>no parity</translation>
    </message>
    <message>
        <source>Порт подключен к серверу последовательного порта по TCP без управления линией: скорость и паритет линии задает сам сервер, программа изменить их не может.

Прибор перейдет на %1 бод, %2 и будет отвечать только после того, как сервер перенастроят вручную на те же значения.

Записать все равно?</source>
        <translation>The port is connected to a serial port server over TCP without line control: the server itself sets the line&apos;s baud rate and parity, and the program cannot change them.

The device will switch to %1 baud, %2 and will answer only after the server is reconfigured by hand to the same values.

Write anyway?</translation>
    </message>
    <message>
        <source> — нет устройства</source>
        <translation> — no device</translation>
    </message>
    <message>
        <source>(mbtcp: шлюз Modbus TCP, линию за ним задает шлюз, скорость и паритет — только для тайм-аутов)</source>
        <translation>(mbtcp: Modbus TCP gateway; the gateway sets the line behind it, rate and parity only set the time-outs)</translation>
    </message>
</context>
<context>
    <name>kve::Main</name>
    <message>
        <source>Не удалось открыть рабочую папку
%1:
%2</source>
        <translation>Could not open the working folder
%1:
%2</translation>
    </message>
</context>
<context>
    <name>kve::MeasurementPage</name>
    <message>
        <source>Прочитано измеренное значение.</source>
        <translation>Measured value read.</translation>
    </message>
    <message>
        <source>Значение защелкнуто в приборе: «Прочитать защелкнутое» покажет его.</source>
        <translation>Value latched in the device: &quot;Read latched value&quot; will show it.</translation>
    </message>
    <message>
        <source>Прочитано защелкнутое измеренное значение.</source>
        <translation>Latched measured value read.</translation>
    </message>
    <message>
        <source>Предупреждение</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Счетчики циклов и ошибок будут сброшены!</source>
        <translation>The cycle and error counters will be reset!</translation>
    </message>
    <message>
        <source>Ошибка в обмене</source>
        <translation>Exchange error</translation>
    </message>
</context>
<context>
    <name>kve::MeasurementView</name>
    <message>
        <source>АЦП </source>
        <translation>ADC </translation>
    </message>
    <message>
        <source>Сенс. </source>
        <translation>Sens. </translation>
    </message>
    <message>
        <source>НПИ </source>
        <translation>LRL </translation>
    </message>
    <message>
        <source>ВПИ </source>
        <translation>URL </translation>
    </message>
    <message>
        <source>Нормальное измерение</source>
        <translation>Normal measurement</translation>
    </message>
    <message>
        <source>Ошибка в обмене</source>
        <translation>Exchange error</translation>
    </message>
    <message>
        <source>Нормальный обмен</source>
        <translation>Normal exchange</translation>
    </message>
    <message>
        <source>Измерение не получено</source>
        <translation>No measurement received</translation>
    </message>
    <message>
        <source>Смена стр. индикации</source>
        <translation>Display page change</translation>
    </message>
    <message>
        <source>Установка нуля</source>
        <translation>Zero set</translation>
    </message>
    <message>
        <source>Установки по умолчанию</source>
        <translation>Default settings</translation>
    </message>
    <message>
        <source>Заводские установки</source>
        <translation>Factory settings</translation>
    </message>
</context>
<context>
    <name>kve::MetranPage</name>
    <message>
        <source>Идет чтение</source>
        <translation>Reading</translation>
    </message>
    <message>
        <source>Чтение дополнительных параметров закладки успешно осуществлено.</source>
        <translation>Additional parameters of the page read successfully.</translation>
    </message>
    <message>
        <source>Данные будут переписаны?.</source>
        <translation>The data will be overwritten. Continue?</translation>
    </message>
    <message>
        <source>Идет запись</source>
        <translation>Writing</translation>
    </message>
    <message>
        <source>Запись параметров успешно осуществлена.</source>
        <translation>Parameters written successfully.</translation>
    </message>
</context>
<context>
    <name>kve::MetranView</name>
    <message>
        <source>Исполнение по типу сенсора не получается представить целым числом от 0 до 65535.</source>
        <translation>The sensor type version is not an integer from 0 to 65535.</translation>
    </message>
    <message>
        <source>Точность не удается представить числом. Проверьте поле ввода.</source>
        <translation>The accuracy is not a number. Check the input field.</translation>
    </message>
    <message>
        <source>Код материала не получается представить целым числом.</source>
        <translation>The material code is not an integer.</translation>
    </message>
    <message>
        <source>Точность вне диапазона от 0 до 2.55 % будет записана как 2.55 %.</source>
        <translation>An accuracy outside 0 to 2.55 % will be written as 2.55 %.</translation>
    </message>
    <message>
        <source>Код материала вне диапазона от 0 до 127 будет записан как 127.</source>
        <translation>A material code outside 0 to 127 will be written as 127.</translation>
    </message>
</context>
<context>
    <name>kve::OpenPort</name>
    <message>
        <source> — нет прав: пользователь не в группе dialout</source>
        <translation> — permission denied: the user is not in the dialout group</translation>
    </message>
    <message>
        <source> — порт занят другой программой</source>
        <translation> — the port is in use by another program</translation>
    </message>
    <message>
        <source>устройство порта не задано</source>
        <translation>no port device given</translation>
    </message>
    <message>
        <source>%1 нет в %2</source>
        <translation>%1 is not in %2</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Невозможно открыть последовательный порт</source>
        <translation>Cannot open the serial port</translation>
    </message>
    <message>
        <source>Невозможно подключиться к серверу последовательного порта</source>
        <translation>Cannot connect to the serial port server</translation>
    </message>
    <message>
        <source>не последовательный порт</source>
        <translation>not a serial port</translation>
    </message>
    <message>
        <source>неизвестный параметр «%1» в ports.dat (допустим только rs485)</source>
        <translation>unknown option «%1» in ports.dat (only rs485 is allowed)</translation>
    </message>
    <message>
        <source>драйвер порта не поддерживает режим RS-485 с передатчиком по RTS (%1); уберите «;rs485» из ports.dat, если адаптер переключает передатчик сам</source>
        <translation>the port&apos;s driver has no RS-485 mode with the transmitter switched by RTS (%1); remove «;rs485» from ports.dat if the adapter switches its transmitter itself</translation>
    </message>
</context>
<context>
    <name>kve::PageServices</name>
    <message>
        <source>Перед записью не удалось прочитать из прибора %1. Ничего не записано.</source>
        <translation>Could not read %1 from the device before writing. Nothing was written.</translation>
    </message>
</context>
<context>
    <name>kve::PageTab</name>
    <message>
        <source>Отладка АЦП</source>
        <translation>ADC debugging</translation>
    </message>
    <message>
        <source>АЦП</source>
        <translation>ADC</translation>
    </message>
    <message>
        <source>Поверка</source>
        <translation>Verification</translation>
    </message>
    <message>
        <source>Параметры обмена</source>
        <translation>Exchange parameters</translation>
    </message>
    <message>
        <source>Целостность кода</source>
        <translation>Code integrity</translation>
    </message>
    <message>
        <source>Опрос линии</source>
        <translation>Line poll</translation>
    </message>
    <message>
        <source>Измеренное значение</source>
        <translation>Measured value</translation>
    </message>
    <message>
        <source>Совместимость с Метраном</source>
        <translation>Metran compatibility</translation>
    </message>
    <message>
        <source>Градуировки</source>
        <translation>Calibration</translation>
    </message>
    <message>
        <source>Отладка измерения</source>
        <translation>Measurement debugging</translation>
    </message>
    <message>
        <source>Поиск</source>
        <translation>Search</translation>
    </message>
    <message>
        <source>Настройки датчика</source>
        <translation>Sensor settings</translation>
    </message>
    <message>
        <source>Пользовательские регистры</source>
        <translation>User registers</translation>
    </message>
</context>
<context>
    <name>kve::PolynomialPage</name>
    <message>
        <source>Данные полиномов будут считаны из памяти головки и переписаны.</source>
        <translation>The polynomial data will be loaded from the head&apos;s memory and overwritten.</translation>
    </message>
    <message>
        <source>Подтвердите действие</source>
        <translation>Confirm action</translation>
    </message>
    <message>
        <source>Чтение займет время чуть менее минуты. В это время прибор не будет доступен для обмена</source>
        <translation>Loading takes just under a minute. During that time the device is not available for exchange</translation>
    </message>
    <message>
        <source>Прибор считывает полиномы из памяти головки и не отвечает: прошло %1 с</source>
        <translation>The device is loading polynomials from the head&apos;s memory and does not answer: %1 s elapsed</translation>
    </message>
    <message>
        <source>Прибор снова отвечает (через %1 с после команды): полиномы считаны из памяти головки. Чтобы увидеть их здесь, прочитайте полиномы.</source>
        <translation>The device answers again (%1 s after the command): the polynomials were loaded from the head&apos;s memory. To see them here, read the polynomials.</translation>
    </message>
    <message>
        <source>Прибор не ответил за %1 с после команды чтения из головки. Проверьте связь с прибором, затем прочитайте полиномы.</source>
        <translation>The device did not answer within %1 s after the load-from-head command. Check the link to the device, then read the polynomials.</translation>
    </message>
    <message>
        <source>Ожидание ответа прибора после чтения из головки прервано: прибор может не отвечать ещё до минуты.</source>
        <translation>Waiting for the device after loading from the head was interrupted: the device may not answer for up to a minute.</translation>
    </message>
    <message>
        <source>Прочитаны ошибки загрузки параметров из сенсора.</source>
        <translation>Sensor parameter load errors read.</translation>
    </message>
    <message>
        <source>Прочитано разрешение анализа номера головки.</source>
        <translation>Head number check setting read.</translation>
    </message>
    <message>
        <source>Разрешение анализа номера головки будет переписано.</source>
        <translation>The head number check setting will be overwritten.</translation>
    </message>
    <message>
        <source>Идет чтение разрешения анализа номера головки</source>
        <translation>Reading the head number check setting</translation>
    </message>
    <message>
        <source>слово XHCHK, остальные биты которого запись сохраняет</source>
        <translation>the XHCHK word, whose other bits the write keeps</translation>
    </message>
    <message>
        <source>Записано разрешение анализа номера головки.</source>
        <translation>Head number check setting written.</translation>
    </message>
    <message>
        <source>Идет чтение полиномов</source>
        <translation>Reading the polynomials</translation>
    </message>
    <message>
        <source>Прочитаны полиномы.</source>
        <translation>Polynomials read.</translation>
    </message>
    <message>
        <source>Запись остановлена.</source>
        <translation>Writing stopped.</translation>
    </message>
    <message>
        <source>Данные полиномов будут переписаны.</source>
        <translation>The polynomial data will be overwritten.</translation>
    </message>
    <message>
        <source>Идет чтение данных прибора, которые запись полинома сохраняет</source>
        <translation>Reading the device data that the polynomial write keeps</translation>
    </message>
    <message>
        <source>слово XHCHK и регистры 1475–1504, которые запись полинома сохраняет</source>
        <translation>the XHCHK word and registers 1475–1504, which the polynomial write keeps</translation>
    </message>
    <message>
        <source>Записаны новые калибровочные значения.</source>
        <translation>New calibration values written.</translation>
    </message>
    <message>
        <source>Полином из файла</source>
        <translation>Polynomial from file</translation>
    </message>
    <message>
        <source>Полином в файл</source>
        <translation>Polynomial to file</translation>
    </message>
    <message>
        <source>Файл </source>
        <translation>File </translation>
    </message>
    <message>
        <source> уже существует и будет переписан.</source>
        <translation> already exists and will be overwritten.</translation>
    </message>
</context>
<context>
    <name>kve::PolynomialView</name>
    <message>
        <source> не удается представить числом. Проверьте поле ввода.</source>
        <translation> is not a number. Check the input field.</translation>
    </message>
    <message>
        <source>Коэффициент %1 не конечное число (%2); такое значение в прибор не записывается. Исправьте поле ввода.</source>
        <translation>Coefficient %1 is not a finite number (%2); such a value is not written to the device. Correct the input field.</translation>
    </message>
</context>
<context>
    <name>kve::ProcessingDebugPage</name>
    <message>
        <source>Чтение промежуточных результатов обсчета успешно осуществлено.</source>
        <translation>Intermediate processing results read successfully.</translation>
    </message>
</context>
<context>
    <name>kve::Profile</name>
    <message>
        <source>Профили настроек (*.prf);;Все файлы (*)</source>
        <translation>Settings profiles (*.prf);;All files (*)</translation>
    </message>
</context>
<context>
    <name>kve::ReportExchange</name>
    <message>
        <source>Ошибка в обмене.</source>
        <translation>Exchange error.</translation>
    </message>
    <message>
        <source>Устройство сообщает об ошибке</source>
        <translation>The device reports an error</translation>
    </message>
    <message>
        <source>Сетевой адрес 0 — широковещательный: прибор на него не отвечает, запрос не отправлен. Выберите в поле «Сетевой адрес» адрес прибора.</source>
        <translation>Network address 0 is the broadcast address: the device does not answer it, and the request was not sent. Choose the device&apos;s address in the &quot;Network address&quot; field.</translation>
    </message>
    <message>
        <source>Ответа не было. Сервер последовательного порта </source>
        <translation>No answer. The serial port server </translation>
    </message>
    <message>
        <source> на связи, но ответа прибора не передал.</source>
        <translation> is reachable but passed on no answer from the device.</translation>
    </message>
    <message>
        <source>Последовательный порт </source>
        <translation>Serial port </translation>
    </message>
    <message>
        <source>недоступен: устройство в ports.dat — </source>
        <translation>unavailable: the device in ports.dat is </translation>
    </message>
    <message>
        <source>недоступен: адаптер отключен или порт закрыт.</source>
        <translation>unavailable: the adapter is unplugged or the port is closed.</translation>
    </message>
    <message>
        <source>Ответа не было.</source>
        <translation>No answer.</translation>
    </message>
    <message>
        <source>Неподдерживаемая функция.</source>
        <translation>Unsupported function.</translation>
    </message>
    <message>
        <source>Адрес данных выходит за допустимые границы.</source>
        <translation>The data address is out of range.</translation>
    </message>
    <message>
        <source>Величина данных превышает допустимое значение.</source>
        <translation>The data value exceeds the permitted value.</translation>
    </message>
    <message>
        <source>Ошибка в работе адресуемого устройства.</source>
        <translation>Failure in the addressed device.</translation>
    </message>
    <message>
        <source>Ошибка устройства </source>
        <translation>Device error </translation>
    </message>
    <message>
        <source>При приеме ответа ошибка паритета.</source>
        <translation>Parity error in the answer.</translation>
    </message>
    <message>
        <source>При приеме принято не ожидаемое число символов. Возможно, ответа просто не было.</source>
        <translation>The answer had an unexpected number of characters. Perhaps there was no answer at all.</translation>
    </message>
    <message>
        <source>При приеме в ответе указан не адрес того устройства к которому обращались.</source>
        <translation>The answer names a device other than the one addressed.</translation>
    </message>
    <message>
        <source>При приеме в ответе не сошлась контрольная сумма.</source>
        <translation>The answer&apos;s checksum does not match.</translation>
    </message>
    <message>
        <source>В ответе указан не тот номер команды.</source>
        <translation>The answer has the wrong function code.</translation>
    </message>
    <message>
        <source>Нет соединения со шлюзом Modbus TCP </source>
        <translation>No connection to the Modbus TCP gateway </translation>
    </message>
    <message>
        <source>Нет соединения с сервером последовательного порта </source>
        <translation>No connection to the serial port server </translation>
    </message>
    <message>
        <source>Ответа не было. Шлюз Modbus TCP </source>
        <translation>No answer. The Modbus TCP gateway </translation>
    </message>
    <message>
        <source>Шлюз Modbus TCP прислал ответ с чужим номером транзакции: ответ не принят.</source>
        <translation>The Modbus TCP gateway sent an answer with another transaction identifier: the answer was not taken.</translation>
    </message>
    <message>
        <source>Шлюз Modbus TCP прислал ответ с неверным заголовком MBAP (длина или протокол не сходятся с ответом, или ответ оборвался): ответ не принят.</source>
        <translation>The Modbus TCP gateway sent an answer with a bad MBAP header (its length or protocol does not match the answer, or the answer was cut short): the answer was not taken.</translation>
    </message>
    <message>
        <source>Шлюз сообщает об ошибке</source>
        <translation>The gateway reports an error</translation>
    </message>
    <message>
        <source>Путь к прибору через шлюз недоступен: шлюз не настроен на этот адрес или его линия занята.</source>
        <translation>The path to the device through the gateway is unavailable: the gateway is not set up for this address or its line is busy.</translation>
    </message>
    <message>
        <source>Прибор за шлюзом не ответил.</source>
        <translation>The device behind the gateway did not answer.</translation>
    </message>
    <message>
        <source>недоступен: </source>
        <translation>is unavailable: </translation>
    </message>
</context>
<context>
    <name>kve::RestorePlan</name>
    <message>
        <source>Заводского номера датчика нет ни в файле, ни в ответе прибора: не видно, с этого ли датчика сохранена конфигурация.</source>
        <translation>The sensor&apos;s serial number is neither in the file nor in the device&apos;s answer: it cannot be seen whether the configuration was saved from this sensor.</translation>
    </message>
    <message>
        <source>В файле нет заводского номера датчика, с которого сохранена конфигурация; у подключённого датчика номер %1.</source>
        <translation>The file has no serial number of the sensor the configuration was saved from; the connected sensor&apos;s number is %1.</translation>
    </message>
    <message>
        <source>Конфигурация сохранена с датчика с заводским номером %1, а номер подключённого датчика не прочитан.</source>
        <translation>The configuration was saved from the sensor with serial number %1, and the connected sensor&apos;s number was not read.</translation>
    </message>
    <message>
        <source>Конфигурация сохранена с датчика с заводским номером %1, а подключён датчик с номером %2.</source>
        <translation>The configuration was saved from the sensor with serial number %1, and the connected sensor has number %2.</translation>
    </message>
    <message>
        <source>[%1]: не прочитан из прибора</source>
        <translation>[%1]: not read from the device</translation>
    </message>
    <message>
        <source>[%1]: раздела нет в файле</source>
        <translation>[%1]: section missing in the file</translation>
    </message>
    <message>
        <source>[%1]: при сохранении не прочитан (%2)</source>
        <translation>[%1]: not read when saved (%2)</translation>
    </message>
</context>
<context>
    <name>kve::SearchPage</name>
    <message>
        <source>Папка для инвентаризации линии</source>
        <translation>Folder for the line inventory</translation>
    </message>
    <message>
        <source>Инвентаризация: приборов %1, записана в %2</source>
        <translation>Inventory: %1 devices, saved in %2</translation>
    </message>
    <message>
        <source>Инвентаризация остановлена; прочитанное записано в папку %1.</source>
        <translation>Inventory stopped; what was read is saved in folder %1.</translation>
    </message>
    <message>
        <source>Инвентаризация линии записана в папку %1.</source>
        <translation>Line inventory saved in folder %1.</translation>
    </message>
    <message>
        <source>Инвентаризация линии</source>
        <translation>Line inventory</translation>
    </message>
    <message>
        <source>

Открыть отчет?</source>
        <translation>

Open the report?</translation>
    </message>
    <message>
        <source>Не удалось открыть отчет %1: нет программы для просмотра HTML.</source>
        <translation>Could not open report %1: no program to view HTML.</translation>
    </message>
    <message>
        <source>Сохранить список найденных приборов</source>
        <translation>Save the list of devices found</translation>
    </message>
    <message>
        <source>Файлы CSV (*.csv);;Все файлы (*)</source>
        <translation>CSV files (*.csv);;All files (*)</translation>
    </message>
    <message>
        <source>Не удалось записать файл %1: %2</source>
        <translation>Could not write file %1: %2</translation>
    </message>
    <message>
        <source>Список найденных приборов записан в файл %1.</source>
        <translation>List of devices found saved to file %1.</translation>
    </message>
</context>
<context>
    <name>kve::SensorPage</name>
    <message>
        <source>Чтение измеренного значения , смещения и подстройки диапазона</source>
        <translation>Reading the measured value, shift and span trim</translation>
    </message>
    <message>
        <source>Прочитаны смещения и подстройки диапазона.</source>
        <translation>Shift and span trim read.</translation>
    </message>
    <message>
        <source>Данные смещения и подстройки будут переписаны.</source>
        <translation>The shift and trim data will be overwritten.</translation>
    </message>
    <message>
        <source>Запись параметров датчика успешно осуществлена.</source>
        <translation>Sensor parameters written successfully.</translation>
    </message>
    <message>
        <source>диапазон датчика, которым ограничено пользовательское смещение</source>
        <translation>the sensor range that limits the user shift</translation>
    </message>
    <message>
        <source>Данные нуля и диапазона канала возможно будут переписаны.</source>
        <translation>The channel&apos;s zero and span data may be overwritten.</translation>
    </message>
    <message>
        <source>Чтение измеренного значения, смещения и подстройки диапазона</source>
        <translation>Reading the measured value, shift and span trim</translation>
    </message>
    <message>
        <source>Не прочитаны: измеренное значение, смещение и подстройка диапазона</source>
        <translation>Not read: measured value, shift and span trim</translation>
    </message>
    <message>
        <source>Прочитаны: измеренное значение, смещение и подстройка диапазона</source>
        <translation>Read: measured value, shift and span trim</translation>
    </message>
    <message>
        <source>Накапливаем результаты измерений</source>
        <translation>Collecting measurement results</translation>
    </message>
    <message>
        <source>Смещение не рассчитано</source>
        <translation>Shift not calculated</translation>
    </message>
    <message>
        <source>Рассчитываем смещение</source>
        <translation>Calculating the shift</translation>
    </message>
    <message>
        <source>Смещение рассчитано, его можно записать</source>
        <translation>Shift calculated and ready to write</translation>
    </message>
    <message>
        <source>Коррекция диапазона не рассчитана</source>
        <translation>Span correction not calculated</translation>
    </message>
    <message>
        <source>Рассчитываем коррекцию диапазона</source>
        <translation>Calculating the span correction</translation>
    </message>
    <message>
        <source>Выберите другое требуемое значение или подстройтесь вручную.</source>
        <translation>Choose another required value or trim by hand.</translation>
    </message>
    <message>
        <source>Коррекция диапазона рассчитана, ее можно записать</source>
        <translation>Span correction calculated and ready to write</translation>
    </message>
    <message>
        <source>Данные смещения будут переписаны.</source>
        <translation>The shift data will be overwritten.</translation>
    </message>
    <message>
        <source>Смещение не записано</source>
        <translation>Shift not written</translation>
    </message>
    <message>
        <source>Смещение записано в прибор</source>
        <translation>Shift written to the device</translation>
    </message>
    <message>
        <source>Данные подстройки диапазона будут переписаны.</source>
        <translation>The span trim data will be overwritten.</translation>
    </message>
    <message>
        <source>Коррекция диапазона не записана</source>
        <translation>Span correction not written</translation>
    </message>
    <message>
        <source>Коррекция диапазона записана в прибор</source>
        <translation>Span correction written to the device</translation>
    </message>
    <message>
        <source>; измеренное значение не обновлено</source>
        <translation>; measured value not updated</translation>
    </message>
    <message>
        <source>Запись смещения датчика успешно осуществлена.</source>
        <translation>Sensor shift written successfully.</translation>
    </message>
    <message>
        <source>Запись подстройки диапазона датчика успешно осуществлена.</source>
        <translation>Sensor span trim written successfully.</translation>
    </message>
    <message>
        <source>Ошибка</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Запись о подстройке не удалось добавить в файл %1. Подстройка в прибор записана.</source>
        <translation>The trimming record could not be added to file %1. The trim was written to the device.</translation>
    </message>
    <message>
        <source>Идет запись защиты от записи параметров</source>
        <translation>Writing the write protection</translation>
    </message>
    <message>
        <source>Диапазон</source>
        <translation>Range</translation>
    </message>
    <message>
        <source>Чтение параметров датчика успешно осуществлено.</source>
        <translation>Sensor settings read successfully.</translation>
    </message>
    <message>
        <source>Данные канала будут переписаны.</source>
        <translation>The channel data will be overwritten.</translation>
    </message>
    <message>
        <source>Рабочие параметры прибора будут заменены заводскими установками.</source>
        <translation>The device&apos;s working parameters will be replaced by the factory settings.</translation>
    </message>
    <message>
        <source>Данные, хранящиеся в приборе, будут запомнены как заводские установки.</source>
        <translation>The data held in the device will be stored as the factory settings.</translation>
    </message>
    <message>
        <source>Рабочие параметры прибора восстановлены из заводских установок.</source>
        <translation>The device&apos;s working parameters restored from the factory settings.</translation>
    </message>
    <message>
        <source>Параметры прибора скопированы в область заводских установок.</source>
        <translation>Device parameters copied to the factory settings area.</translation>
    </message>
    <message>
        <source>Требуемое значение %1 %2 лежит вне диапазона датчика (от %3 до %4 %2). Ничего не записано.</source>
        <translation>The required value %1 %2 lies outside the sensor&apos;s range (%3 to %4 %2). Nothing was written.</translation>
    </message>
    <message>
        <source>Показание %1 из %2 пришло с ошибкой измерения (слово ошибок 0x%3). Ничего не записано.</source>
        <translation>Reading %1 of %2 came with a measurement error (error word 0x%3). Nothing was written.</translation>
    </message>
    <message>
        <source>Показания не установились: их разброс %1 больше допустимого %2. Ничего не записано.</source>
        <translation>The readings did not settle: their spread %1 is larger than the permitted %2. Nothing was written.</translation>
    </message>
</context>
<context>
    <name>kve::SensorView</name>
    <message>
        <source>Данные отсечки в 0 не удается представить числом. Проверьте поле ввода.</source>
        <translation>The zero cut-off is not a number. Check the input field.</translation>
    </message>
    <message>
        <source>отсечки в 0</source>
        <translation>the zero cut-off</translation>
    </message>
    <message>
        <source>Данные отсечки на краях диапазона не удается представить числом. Проверьте поле ввода.</source>
        <translation>The cut-off at the range ends is not a number. Check the input field.</translation>
    </message>
    <message>
        <source>отсечки на краях диапазона</source>
        <translation>the cut-off at the range ends</translation>
    </message>
    <message>
        <source>Допустимый выход за диапазон в min не удается представить числом. Проверьте поле ввода.</source>
        <translation>The allowed under-range is not a number. Check the input field.</translation>
    </message>
    <message>
        <source>допустимого выхода за диапазон в min</source>
        <translation>the allowed under-range</translation>
    </message>
    <message>
        <source>Допустимый выход за диапазон в max не удается представить числом. Проверьте поле ввода.</source>
        <translation>The allowed over-range is not a number. Check the input field.</translation>
    </message>
    <message>
        <source>допустимого выхода за диапазон в max</source>
        <translation>the allowed over-range</translation>
    </message>
    <message>
        <source>Линейнуюю область при корнеизвлечении не удается представить числом. Проверьте поле ввода.</source>
        <translation>The square root linear zone is not a number. Check the input field.</translation>
    </message>
    <message>
        <source>линейной области при корнеизвлечении</source>
        <translation>the square root linear zone</translation>
    </message>
    <message>
        <source>Отрицательное значение %1 будет взято по модулю.</source>
        <translation>The negative value of %1 will be taken as its absolute value.</translation>
    </message>
    <message>
        <source>Значение %1 будет ограничено 100%.</source>
        <translation>The value of %1 will be limited to 100%.</translation>
    </message>
    <message>
        <source>Линейная область при корнеизвлечении будет ограничена 10%.</source>
        <translation>The square root linear zone will be limited to 10%.</translation>
    </message>
</context>
<context>
    <name>kve::SettingNames</name>
    <message>
        <source>Данные отсечки в 0 не удается представить числом. Проверьте поле ввода.</source>
        <translation>The zero cut-off is not a number. Check the input field.</translation>
    </message>
    <message>
        <source>Данные отсечки на краях диапазона не удается представить числом. Проверьте поле ввода.</source>
        <translation>The cut-off at the range ends is not a number. Check the input field.</translation>
    </message>
    <message>
        <source>Линейнуюю область при корнеизвлечении не удается представить числом. Проверьте поле ввода.</source>
        <translation>The square root linear zone is not a number. Check the input field.</translation>
    </message>
    <message>
        <source>Допустимый выход за диапазон в max не удается представить числом. Проверьте поле ввода.</source>
        <translation>The allowed over-range is not a number. Check the input field.</translation>
    </message>
    <message>
        <source>Допустимый выход за диапазон в min не удается представить числом. Проверьте поле ввода.</source>
        <translation>The allowed under-range is not a number. Check the input field.</translation>
    </message>
    <message>
        <source>Данные числа циклов перед автокалибровкой не удается представить числом. Проверьте поле ввода.</source>
        <translation>The number of cycles before self-calibration is not a number. Check the input field.</translation>
    </message>
    <message>
        <source>Вводимое время задержки не получается представить целым числом.</source>
        <translation>The reply delay entered is not an integer.</translation>
    </message>
    <message>
        <source>Исполнение по типу сенсора не получается представить целым числом от 0 до 65535.</source>
        <translation>The sensor type version is not an integer from 0 to 65535.</translation>
    </message>
    <message>
        <source>Точность не удается представить числом. Проверьте поле ввода.</source>
        <translation>The accuracy is not a number. Check the input field.</translation>
    </message>
    <message>
        <source>Код материала не получается представить целым числом.</source>
        <translation>The material code is not an integer.</translation>
    </message>
    <message>
        <source>«%1» не целое число.</source>
        <translation>“%1” is not an integer.</translation>
    </message>
    <message>
        <source>«%1» не число.</source>
        <translation>“%1” is not a number.</translation>
    </message>
    <message>
        <source>допустимо от %1 до %2%3.</source>
        <translation>allowed from %1 to %2%3.</translation>
    </message>
    <message>
        <source>не более %1 символов, а введено %2.</source>
        <translation>at most %1 characters, but %2 were entered.</translation>
    </message>
    <message>
        <source>символ «%1» нельзя записать в кодировке Windows-1251.</source>
        <translation>the character “%1” cannot be written in the Windows-1251 encoding.</translation>
    </message>
    <message>
        <source>«%1» нет в списке (или код как #N): %2.</source>
        <translation>“%1” is not in the list (or a code as #N): %2.</translation>
    </message>
    <message>
        <source>&lt;ошибка&gt;</source>
        <translation>&lt;error&gt;</translation>
    </message>
    <message>
        <source>только для чтения.</source>
        <translation>read-only.</translation>
    </message>
</context>
<context>
    <name>kve::Splash</name>
    <message>
        <source>Варнек100 · сервис и настройка</source>
        <translation>Варнек100 · service and configuration</translation>
    </message>
    <message>
        <source>kveconf, версия </source>
        <translation>kveconf, version </translation>
    </message>
</context>
<context>
    <name>kve::TForm1</name>
    <message>
        <source>Вид</source>
        <translation>View</translation>
    </message>
    <message>
        <source>Обмен по линии</source>
        <translation>Line traffic</translation>
    </message>
    <message>
        <source>Служебные страницы</source>
        <translation>Service pages</translation>
    </message>
    <message>
        <source>Служебная страница: </source>
        <translation>Service page: </translation>
    </message>
    <message>
        <source>Конфигурация прибора (*.ini);;Все файлы (*)</source>
        <translation>Device configuration (*.ini);;All files (*)</translation>
    </message>
    <message>
        <source>… и ещё %1
</source>
        <translation>… and %1 more
</translation>
    </message>
    <message>
        <source>не записывается</source>
        <translation>not written</translation>
    </message>
    <message>
        <source>параметры обмена не восстанавливаются</source>
        <translation>exchange parameters are not restored</translation>
    </message>
    <message>
        <source>калибровка датчика</source>
        <translation>sensor calibration</translation>
    </message>
    <message>
        <source>раздел не записывается</source>
        <translation>section not written</translation>
    </message>
    <message>
        <source>нет такого раздела или ключа</source>
        <translation>no such section or key</translation>
    </message>
    <message>
        <source>

Останутся как в приборе (в файле → в приборе):
</source>
        <translation>

Will stay as in the device (in the file → in the device):
</translation>
    </message>
    <message>
        <source>Сохранить конфигурацию прибора</source>
        <translation>Save device configuration</translation>
    </message>
    <message>
        <source>Не прочитаны разделы: %1. Сохранить прочитанное?</source>
        <translation>Sections not read: %1. Save what was read?</translation>
    </message>
    <message>
        <source>Конфигурация прибора сохранена в файл %1.</source>
        <translation>Device configuration saved to file %1.</translation>
    </message>
    <message>
        <source>Восстановить конфигурацию прибора</source>
        <translation>Restore device configuration</translation>
    </message>
    <message>
        <source>Невозможно прочитать файл %1</source>
        <translation>Cannot read file %1</translation>
    </message>
    <message>
        <source>Параметры обмена</source>
        <translation>Exchange parameters</translation>
    </message>
    <message>
        <source>Восстановить и параметры обмена прибора (сетевой адрес, скорость, паритет, задержку ответа, порядок байт)? После записи программа перейдёт на них.</source>
        <translation>Restore the device&apos;s exchange parameters too (network address, baud rate, parity, reply delay, byte order)? After the write the program switches to them.</translation>
    </message>
    <message>
        <source>

Записать в подключённый датчик только настройки, без калибровки датчика (смещения, коэффициенты диапазона, настройки АЦП, полином)?</source>
        <translation>

Write only the settings to the connected sensor, without the sensor&apos;s calibration (shifts, span factors, ADC settings, polynomial)?</translation>
    </message>
    <message>
        <source>Из прибора не прочитан раздел [%1]: %2. Ничего не записано.</source>
        <translation>Section [%1] was not read from the device: %2. Nothing was written.</translation>
    </message>
    <message>
        <source>Файл %1: %2. Ничего не записано.</source>
        <translation>File %1: %2. Nothing was written.</translation>
    </message>
    <message>
        <source>Прибор уже содержит сохранённую конфигурацию; записывать нечего.</source>
        <translation>The device already holds the saved configuration; nothing to write.</translation>
    </message>
    <message>
        <source>Записывать нечего: всё, что восстанавливается, прибор уже содержит.</source>
        <translation>Nothing to write: the device already holds everything that is restored.</translation>
    </message>
    <message>
        <source>Будут изменены значения (было → станет):

</source>
        <translation>These values will change (was → will be):

</translation>
    </message>
    <message>
        <source>
Записать в прибор?</source>
        <translation>
Write to the device?</translation>
    </message>
    <message>
        <source>Конфигурация прибора записана из файла %1, но не проверена чтением: прибор ответит, только когда сервер перенастроят на его новые скорость и паритет. Защита от записи отправлена на прежних скорости и паритете и могла до прибора не дойти.</source>
        <translation>Device configuration written from file %1 but not verified by reading: the device will answer only once the server is reconfigured to its new baud rate and parity. The write protection was sent at the old baud rate and parity and may not have reached the device.</translation>
    </message>
    <message>
        <source>Результат операции</source>
        <translation>Operation result</translation>
    </message>
    <message>
        <source>Конфигурация записана, но прибор, прочитанный вновь, содержит другие значения (записано → прочитано):

</source>
        <translation>The configuration was written, but the device, read again, holds other values (written → read):

</translation>
    </message>
    <message>
        <source>Настройки датчика перенесены из файла %1 без его калибровки и проверены чтением.</source>
        <translation>Sensor settings transferred from file %1 without its calibration and verified by reading.</translation>
    </message>
    <message>
        <source>Конфигурация прибора восстановлена из файла %1 и проверена чтением.</source>
        <translation>Device configuration restored from file %1 and verified by reading.</translation>
    </message>
    <message>
        <source>Обновить список портов</source>
        <translation>Refresh port list</translation>
    </message>
    <message>
        <source>не указан в ports.dat</source>
        <translation>not listed in ports.dat</translation>
    </message>
    <message>
        <source> — сервер последовательного порта</source>
        <translation> — serial port server</translation>
    </message>
    <message>
        <source> — устройство не найдено</source>
        <translation> — device not found</translation>
    </message>
    <message>
        <source>Текущие настройки связи будут изменены на значения для работы в режиме INIT.</source>
        <translation>The current link settings will be changed to the values for INIT mode.</translation>
    </message>
    <message>
        <source>Прибор принял команду: светодиод мигает.</source>
        <translation>The device accepted the command: the LED is blinking.</translation>
    </message>
    <message>
        <source>Прочитать профиль настроек</source>
        <translation>Load settings profile</translation>
    </message>
    <message>
        <source>Записать профиль настроек</source>
        <translation>Save settings profile</translation>
    </message>
    <message>
        <source>Как в системе</source>
        <translation>As in the system</translation>
    </message>
    <message>
        <source>Русский</source>
        <translation>Русский (Russian)</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>Язык</source>
        <translation>Language</translation>
    </message>
    <message>
        <source>Язык окна сменится при следующем запуске программы.</source>
        <translation>The window&apos;s language will change the next time the program starts.</translation>
    </message>
</context>
<context>
    <name>kve::Traffic</name>
    <message>
        <source>неполный запрос</source>
        <translation>incomplete request</translation>
    </message>
    <message>
        <source>всем: </source>
        <translation>to all: </translation>
    </message>
    <message>
        <source>чтение %1 ×%2</source>
        <translation>read %1 ×%2</translation>
    </message>
    <message>
        <source>запись %1 ×%2: %3</source>
        <translation>write %1 ×%2: %3</translation>
    </message>
    <message>
        <source>функция %1</source>
        <translation>function %1</translation>
    </message>
    <message>
        <source>нет ответа</source>
        <translation>no answer</translation>
    </message>
    <message>
        <source>исключение %1</source>
        <translation>exception %1</translation>
    </message>
    <message>
        <source> с %1</source>
        <translation> from %1</translation>
    </message>
    <message>
        <source>ответ%1: %2</source>
        <translation>answer%1: %2</translation>
    </message>
    <message>
        <source>записано %1 ×%2</source>
        <translation>written %1 ×%2</translation>
    </message>
    <message>
        <source>ответ</source>
        <translation>answer</translation>
    </message>
</context>
<context>
    <name>kve::TrafficModel</name>
    <message>
        <source>Время</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Байты</source>
        <translation>Bytes</translation>
    </message>
    <message>
        <source>Содержание</source>
        <translation>Content</translation>
    </message>
</context>
<context>
    <name>kve::TrafficMonitor</name>
    <message>
        <source>Обмен по линии</source>
        <translation>Line traffic</translation>
    </message>
    <message>
        <source>Пауза</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Очистить</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Копировать</source>
        <translation>Copy</translation>
    </message>
    <message>
        <source>Сохранить…</source>
        <translation>Save…</translation>
    </message>
    <message>
        <source>Сохранить обмен по линии</source>
        <translation>Save line traffic</translation>
    </message>
    <message>
        <source>Текст (*.txt);;Все файлы (*)</source>
        <translation>Text (*.txt);;All files (*)</translation>
    </message>
</context>
<context>
    <name>kve::TrendChart</name>
    <message>
        <source>Измеренное значение</source>
        <translation>Measured value</translation>
    </message>
    <message>
        <source>Ошибка измерения</source>
        <translation>Measurement error</translation>
    </message>
    <message>
        <source>Пределы диапазона</source>
        <translation>Range limits</translation>
    </message>
    <message>
        <source>Время</source>
        <translation>Time</translation>
    </message>
    <message>
        <source>Пауза</source>
        <translation>Pause</translation>
    </message>
    <message>
        <source>Очистить</source>
        <translation>Clear</translation>
    </message>
    <message>
        <source>Весь диапазон</source>
        <translation>Whole range</translation>
    </message>
    <message>
        <source>Сохранить CSV…</source>
        <translation>Save CSV…</translation>
    </message>
    <message>
        <source>Сохранить тренд</source>
        <translation>Save trend</translation>
    </message>
    <message>
        <source>CSV (*.csv);;Все файлы (*)</source>
        <translation>CSV (*.csv);;All files (*)</translation>
    </message>
</context>
<context>
    <name>kve::TrimView</name>
    <message>
        <source>Данные пользовательского смещения не удается представить числом. Проверьте поле ввода.</source>
        <translation>The user shift is not a number. Check the input field.</translation>
    </message>
    <message>
        <source>Данные пользовательского смещения выходят за допустимый диапазон. Проверьте значение. Допустимо от -%1 до %1 %2 (30 % диапазона датчика).</source>
        <translation>The user shift is out of range. Check the value. Allowed from -%1 to %1 %2 (30 % of the sensor range).</translation>
    </message>
    <message>
        <source>Данные пользовательской подстройки не удается представить числом. Проверьте поле ввода.</source>
        <translation>The user trim is not a number. Check the input field.</translation>
    </message>
    <message>
        <source>Данные пользовательской подстройки выходят за допустимый диапазон. Проверьте значение. Допустимо от 0.98 до 1.02.</source>
        <translation>The user trim is out of range. Check the value. Allowed from 0.98 to 1.02.</translation>
    </message>
    <message>
        <source>Данные смещения не удается представить числом. Проверьте поле ввода.</source>
        <translation>The shift is not a number. Check the input field.</translation>
    </message>
    <message>
        <source>Данные подстройки не удается представить числом. Проверьте поле ввода.</source>
        <translation>The trim is not a number. Check the input field.</translation>
    </message>
    <message>
        <source>Данные для подстройки смещения не удается представить числом. Проверьте поле ввода.</source>
        <translation>The value for the shift adjustment is not a number. Check the input field.</translation>
    </message>
    <message>
        <source>Данные для подстройки не удается представить числом. Проверьте поле ввода.</source>
        <translation>The value for the trim is not a number. Check the input field.</translation>
    </message>
    <message>
        <source>Величина diap_usr слишком мала.</source>
        <translation>The value of diap_usr is too small.</translation>
    </message>
    <message>
        <source>Величина diap_usr слишком велика.</source>
        <translation>The value of diap_usr is too large.</translation>
    </message>
    <message>
        <source>Величина diap слишком мала.</source>
        <translation>The value of diap is too small.</translation>
    </message>
    <message>
        <source>Величина diap слишком велика.</source>
        <translation>The value of diap is too large.</translation>
    </message>
    <message>
        <source>оно должно быть конечным числом</source>
        <translation>it must be a finite number</translation>
    </message>
    <message>
        <source>оно должно быть больше нуля</source>
        <translation>it must be greater than zero</translation>
    </message>
    <message>
        <source>Значение %1 = %2 нельзя записать в прибор: %3. Ничего не записано.</source>
        <translation>The value %1 = %2 cannot be written to the device: %3. Nothing was written.</translation>
    </message>
    <message>
        <source>Смещение не рассчитано: получается SHIFT_USR = %1, а %2. Проверьте требуемое значение.</source>
        <translation>Shift not calculated: it comes out as SHIFT_USR = %1, but %2. Check the required value.</translation>
    </message>
    <message>
        <source>Коррекция диапазона не рассчитана: получается DIAP = %1, а %2. Выберите другое требуемое значение или подстройтесь вручную.</source>
        <translation>Span correction not calculated: it comes out as DIAP = %1, but %2. Choose another required value or trim by hand.</translation>
    </message>
</context>
<context>
    <name>kve::UserRegistersPage</name>
    <message>
        <source>Идет чтение</source>
        <translation>Reading</translation>
    </message>
    <message>
        <source>Чтение пользовательских регистров успешно осуществлено.</source>
        <translation>User registers read successfully.</translation>
    </message>
    <message>
        <source>Идет запись</source>
        <translation>Writing</translation>
    </message>
    <message>
        <source>Запись пользовательских регистров успешно осуществлено.</source>
        <translation>User registers written successfully.</translation>
    </message>
    <message>
        <source>Регистр</source>
        <translation>Register</translation>
    </message>
    <message>
        <source>Значение</source>
        <translation>Value</translation>
    </message>
</context>
<context>
    <name>kve::UserRegistersView</name>
    <message>
        <source>Значение регистра 0x%1 не удается представить шестнадцатеричным числом от 0 до FFFF. Проверьте поле ввода.</source>
        <translation>The value of register 0x%1 is not a hexadecimal number from 0 to FFFF. Check the input field.</translation>
    </message>
</context>
<context>
    <name>kve::WriteGuard</name>
    <message>
        <source>Данные настроек еще ни разу не считывались, продолжить?</source>
        <translation>The settings have never been read. Continue?</translation>
    </message>
    <message>
        <source>Данные полинома еще ни разу не считывались, продолжить?</source>
        <translation>The polynomial has never been read. Continue?</translation>
    </message>
    <message>
        <source>Данные конфигурации ни разу не считывались из модуля. Вы просто запишите новые?.</source>
        <translation>The configuration has never been read from the device. Write new values anyway?</translation>
    </message>
    <message>
        <source>При проверке возможности смены параметров не удалось получить подтверждение что мы обращаемся к прибору КВЕ 10/20 MB/Варнек100.  Продолжить все равно?</source>
        <translation>Could not confirm while checking whether parameters can be changed that this is a КВЕ 10/20 MB/Варнек100 device.  Continue anyway?</translation>
    </message>
</context>
<context>
    <name>kvectl</name>
    <message>
        <source>первым аргументом нужен zero или span</source>
        <translation>the first argument must be zero or span</translation>
    </message>
    <message>
        <source>лишний аргумент &apos;%1&apos;</source>
        <translation>unexpected argument &apos;%1&apos;</translation>
    </message>
    <message>
        <source>%1: нужно значение</source>
        <translation>%1: a value is needed</translation>
    </message>
    <message>
        <source>--target: нужно число в единицах прибора: %1</source>
        <translation>--target: a number in the device&apos;s unit is needed: %1</translation>
    </message>
    <message>
        <source>--readings: от 1 до 1000: %1</source>
        <translation>--readings: from 1 to 1000: %1</translation>
    </message>
    <message>
        <source>--stable: число не меньше 0 в единицах прибора: %1</source>
        <translation>--stable: a number not below 0 in the device&apos;s unit: %1</translation>
    </message>
    <message>
        <source>нужен --target VALUE</source>
        <translation>--target VALUE is needed</translation>
    </message>
    <message>
        <source>настройки датчика не прочитаны, расчёт идёт с прочитанными раньше: </source>
        <translation>the sensor settings were not read, the calculation uses those read before: </translation>
    </message>
    <message>
        <source>Защита от записи не восстановлена, прибор может остаться открытым для записи: %1</source>
        <translation>The write protection was not restored, the device may stay open for writing: %1</translation>
    </message>
    <message>
        <source>Обмен не удался, слово состояния 0x%1.</source>
        <translation>The exchange failed, status word 0x%1.</translation>
    </message>
    <message>
        <source>ответ Да даёт %1 или --yes</source>
        <translation>%1 or --yes answers Yes</translation>
    </message>
    <message>
        <source>ответ Да даёт --yes</source>
        <translation>--yes answers Yes</translation>
    </message>
    <message>
        <source>вопрос без ответа: «%1» (%2).</source>
        <translation>question left unanswered: “%1” (%2).</translation>
    </message>
    <message>
        <source>Подстройка прервана сигналом. Ничего не записано.</source>
        <translation>The adjustment was stopped by a signal. Nothing was written.</translation>
    </message>
    <message>
        <source>Ничего не записано.</source>
        <translation>Nothing was written.</translation>
    </message>
    <message>
        <source>Смещение не рассчитано.</source>
        <translation>Shift not calculated.</translation>
    </message>
    <message>
        <source>Коррекция диапазона не рассчитана.</source>
        <translation>Span correction not calculated.</translation>
    </message>
    <message>
        <source>Записано не всё: группа прервана на этой записи.</source>
        <translation>Not everything was written: the group stopped at this write.</translation>
    </message>
    <message>
        <source>Записано, но не прочитано обратно: %1</source>
        <translation>Written, but not read back: %1</translation>
    </message>
    <message>
        <source>Прибор хранит %1 = %2, а записано %3.</source>
        <translation>The device holds %1 = %2, but %3 was written.</translation>
    </message>
    <message>
        <source>Подстройка нуля: требуемое %1 %2, среднее %3 показаний %4 %2, разброс %5</source>
        <translation>Zero adjustment: required %1 %2, average of %3 readings %4 %2, spread %5</translation>
    </message>
    <message>
        <source>Подстройка диапазона: требуемое %1 %2, среднее %3 показаний %4 %2, разброс %5</source>
        <translation>Span adjustment: required %1 %2, average of %3 readings %4 %2, spread %5</translation>
    </message>
    <message>
        <source>Записано в прибор и прочитано обратно.</source>
        <translation>Written to the device and read back.</translation>
    </message>
    <message>
        <source>Записано в прибор.</source>
        <translation>Written to the device.</translation>
    </message>
    <message>
        <source>Рассчитано, не записано (--dry-run).</source>
        <translation>Calculated, not written (--dry-run).</translation>
    </message>
    <message>
        <source>Показание после записи %1 %2</source>
        <translation>Reading after the write %1 %2</translation>
    </message>
    <message>
        <source>Диапазон %1 … %2 %3; допускаемая погрешность ±%4 %, вариация %5 % диапазона</source>
        <translation>Range %1 … %2 %3; permissible error ±%4 %, hysteresis %5 % of span</translation>
    </message>
    <message>
        <source>№ ход точка,% эталон прибор разброс погрешность γ,% вариация,% вывод</source>
        <translation>No. stroke point,% reference device spread error γ,% hysteresis,% verdict</translation>
    </message>
    <message>
        <source>вниз</source>
        <translation>down</translation>
    </message>
    <message>
        <source>вверх</source>
        <translation>up</translation>
    </message>
    <message>
        <source>Заключение: %1</source>
        <translation>Conclusion: %1</translation>
    </message>
    <message>
        <source>Ошибка измерения</source>
        <translation>Measurement error</translation>
    </message>
    <message>
        <source>нет</source>
        <translation>none</translation>
    </message>
    <message>
        <source>контакты: %1</source>
        <translation>contacts: %1</translation>
    </message>
    <message>
        <source>переспрос</source>
        <translation>retried</translation>
    </message>
</context>
</TS>
