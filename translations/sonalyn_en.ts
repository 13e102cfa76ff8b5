<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>HomeScreen</name>
    <message numerus="yes">
        <source>%1 stand(s) in for devices the system did not report.</source>
        <comment>%1: the stand-ins&apos; names</comment>
        <translation>
            <numerusform>%1 stands in for devices the system did not report.</numerusform>
            <numerusform>%1 stand in for devices the system did not report.</numerusform>
        </translation>
    </message>
    <message numerus="yes">
        <source>Last seen %n day(s) ago</source>
        <translation>
            <numerusform>Last seen %n day ago</numerusform>
            <numerusform>Last seen %n days ago</numerusform>
        </translation>
    </message>
</context>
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
