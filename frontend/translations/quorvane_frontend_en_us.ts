<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_us">
<context>
    <name>main</name>
    <message>
        <source>Dravel Sensor Configuration Tool</source>
        <translation>Dravel Sensor Configuration Tool</translation>
    </message>
</context>
<context>
    <name>Quorvane::ui::SharedDockBuilder</name>
    <message>
        <source> Template</source>
        <translation> Template</translation>
    </message>
    <message>
        <source> Scan</source>
        <translation> Scan</translation>
    </message>
    <message>
        <source> Log</source>
        <translation> Log</translation>
    </message>
    <message>
        <source> Measure</source>
        <translation> Measure</translation>
    </message>
    <message>
        <source> Statistics</source>
        <translation> Statistics</translation>
    </message>
</context>
<context>
    <name>Quorvane::ui::CoreGUIRibbonBuilder</name>
    <message>
        <source>Manage</source>
        <translation>Manage</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>Scan</translation>
    </message>
    <message>
        <source>Template</source>
        <translation>Template</translation>
    </message>
    <message>
        <source>Measure</source>
        <translation>Measure</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Statistics</translation>
    </message>
    <message>
        <source>sensor cpu usage</source>
        <translation>sensor cpu usage</translation>
    </message>
    <message>
        <source>sensor memory usage</source>
        <translation>sensor memory usage</translation>
    </message>
</context>
<context>
    <name>Quorvane::ui::StandInStartPage</name>
    <message>
        <source>Sensors on the network:</source>
        <translation>Sensors on the network:</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>Connect</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>Disconnected</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>Connected</translation>
    </message>
</context>
<context>
    <name>Quorvane::ui::StatusBar</name>
    <message>
        <source>Return</source>
        <translation>Return</translation>
    </message>
</context>
</TS>
