<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>Quorvane::ui::Management</name>
    <message>
        <source>Select the scene import path</source>
        <translation>选择场景导入路径</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>The file already exists, do you want to overwrite it?</source>
        <translation>文件已存在，是否覆盖？</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>是</translation>
    </message>
    <message>
        <source>No</source>
        <translation>否</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Import Scene</source>
        <translation>导入场景</translation>
    </message>
    <message>
        <source>Remove Scene</source>
        <translation>删除场景</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>型号</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>类型</translation>
    </message>
    <message>
        <source>Scene</source>
        <translation>场景</translation>
    </message>
    <message>
        <source>Multi</source>
        <translation>多传感器</translation>
    </message>
    <message>
        <source>Standalone</source>
        <translation>单机</translation>
    </message>
    <message>
        <source>Unpacking the scene...</source>
        <translation>正在解压场景...</translation>
    </message>
    <message>
        <source>The scene names an assist sensor that cannot be run: %1</source>
        <translation>场景中的辅助传感器无法运行：%1</translation>
    </message>
    <message>
        <source>The chosen folder has no usable scene name.</source>
        <translation>所选文件夹没有可用的场景名称。</translation>
    </message>
    <message>
        <source>The imported folder is empty.</source>
        <translation>导入的文件夹为空。</translation>
    </message>
    <message>
        <source>Importing the scene...</source>
        <translation>正在导入场景...</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Dravel Sensor Emulator</source>
        <translation>德拉维传感器模拟器</translation>
    </message>
</context>
</TS>
