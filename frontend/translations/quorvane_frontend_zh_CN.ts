<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>main</name>
    <message>
        <source>Dravel Sensor Configuration Tool</source>
        <translation>德拉维传感器配置工具</translation>
    </message>
</context>
<context>
    <name>Quorvane::ui::SharedDockBuilder</name>
    <message>
        <source> Template</source>
        <translation> 模板</translation>
    </message>
    <message>
        <source> Scan</source>
        <translation> 扫描</translation>
    </message>
    <message>
        <source> Log</source>
        <translation> 日志</translation>
    </message>
    <message>
        <source> Measure</source>
        <translation> 测量</translation>
    </message>
    <message>
        <source> Statistics</source>
        <translation> 统计</translation>
    </message>
</context>
<context>
    <name>Quorvane::ui::CoreGUIRibbonBuilder</name>
    <message>
        <source>Manage</source>
        <translation>管理</translation>
    </message>
    <message>
        <source>Scan</source>
        <translation>扫描</translation>
    </message>
    <message>
        <source>Template</source>
        <translation>模板</translation>
    </message>
    <message>
        <source>Measure</source>
        <translation>测量</translation>
    </message>
    <message>
        <source>Output</source>
        <translation>输出</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>统计</translation>
    </message>
    <message>
        <source>sensor cpu usage</source>
        <translation>传感器处理器占用</translation>
    </message>
    <message>
        <source>sensor memory usage</source>
        <translation>传感器内存占用</translation>
    </message>
</context>
<context>
    <name>Quorvane::ui::StandInStartPage</name>
    <message>
        <source>Sensors on the network:</source>
        <translation>网络上的传感器：</translation>
    </message>
    <message>
        <source>Connect</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>Disconnected</source>
        <translation>未连接</translation>
    </message>
    <message>
        <source>Connected</source>
        <translation>已连接</translation>
    </message>
</context>
<context>
    <name>Quorvane::ui::StatusBar</name>
    <message>
        <source>Return</source>
        <translation>返回</translation>
    </message>
</context>
</TS>
