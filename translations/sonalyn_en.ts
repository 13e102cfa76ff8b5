<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>LogScreen</name>
    <message numerus="yes">
        <source>%n entries</source>
        <translation>
            <numerusform>%n entries</numerusform>
            <numerusform>%n entries</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>SettingsScreen</name>
    <message numerus="yes">
        <source>Exported %n name(s) to %1.</source>
        <translation>
            <numerusform>Exported %n name to %1.</numerusform>
            <numerusform>Exported %n names to %1.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Imported %n name(s).</source>
        <translation>
            <numerusform>Imported %n name.</numerusform>
            <numerusform>Imported %n names.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Imported what was remembered of %n device(s).</source>
        <translation>
            <numerusform>Imported what was remembered of %n device.</numerusform>
            <numerusform>Imported what was remembered of %n devices.</numerusform>
        </translation>
    </message>
</context>
</TS>
