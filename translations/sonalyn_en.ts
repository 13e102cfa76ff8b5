<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="en">
<context>
    <name>Commands</name>
    <message numerus="yes">
        <source>NEW-NAME is longer than %n character(s)</source>
        <translation>
            <numerusform>NEW-NAME is longer than %n character</numerusform>
            <numerusform>NEW-NAME is longer than %n characters</numerusform>
        </translation>
    </message>
</context>
</TS>
