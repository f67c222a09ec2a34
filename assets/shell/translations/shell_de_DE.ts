<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE" sourcelanguage="en_US">
<context>
    <name>CPanelPlaceholder</name>
    <message>
        <source>Panel %1</source>
        <translation>Bereich %1</translation>
    </message>
    <message>
        <source>Get Started</source>
        <translation>Los geht&apos;s</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>Zurück</translation>
    </message>
</context>
<context>
    <name>CShellSystem</name>
    <message>
        <source>Touch Controller</source>
        <translation>Touch-Controller</translation>
    </message>
</context>
</TS>
