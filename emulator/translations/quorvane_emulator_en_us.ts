<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_us">
<context>
    <name>Quorvane::ui::Management</name>
    <message>
        <source>Select the scene import path</source>
        <translation>Select the scene import path</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>The file already exists, do you want to overwrite it?</source>
        <translation>The file already exists, do you want to overwrite it?</translation>
    </message>
    <message>
        <source>Yes</source>
        <translation>Yes</translation>
    </message>
    <message>
        <source>No</source>
        <translation>No</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Import Scene</source>
        <translation>Import Scene</translation>
    </message>
    <message>
        <source>Remove Scene</source>
        <translation>Remove Scene</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>Type</source>
        <translation>Type</translation>
    </message>
    <message>
        <source>Scene</source>
        <translation>Scene</translation>
    </message>
    <message>
        <source>Multi</source>
        <translation>Multi</translation>
    </message>
    <message>
        <source>Standalone</source>
        <translation>Standalone</translation>
    </message>
    <message>
        <source>Unpacking the scene...</source>
        <translation>Unpacking the scene...</translation>
    </message>
    <message>
        <source>The scene names an assist sensor that cannot be run: %1</source>
        <translation>The scene names an assist sensor that cannot be run: %1</translation>
    </message>
    <message>
        <source>The chosen folder has no usable scene name.</source>
        <translation>The chosen folder has no usable scene name.</translation>
    </message>
    <message>
        <source>The imported folder is empty.</source>
        <translation>The imported folder is empty.</translation>
    </message>
    <message>
        <source>Importing the scene...</source>
        <translation>Importing the scene...</translation>
    </message>
</context>
<context>
    <name>QObject</name>
    <message>
        <source>Dravel Sensor Emulator</source>
        <translation>Dravel Sensor Emulator</translation>
    </message>
</context>
</TS>
