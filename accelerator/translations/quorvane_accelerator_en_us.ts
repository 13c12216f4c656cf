<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en_us">
<context>
    <name>QObject</name>
    <message>
        <source>Critical</source>
        <translation>Critical</translation>
    </message>
    <message>
        <source>To ensure the application runs smoothly, please run it as an administrator.</source>
        <translation>To ensure the application runs smoothly, please run it as an administrator.</translation>
    </message>
    <message>
        <source>Dravel Sensor Configuration Tool</source>
        <translation>Dravel Sensor Configuration Tool</translation>
    </message>
</context>
<context>
    <name>Quorvane::ui::QuorvaAcceleratorApp</name>
    <message>
        <source>Question</source>
        <translation>Question</translation>
    </message>
    <message>
        <source>Are you sure you want to perform this operation?</source>
        <translation>Are you sure you want to perform this operation?</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Cancel the execution.</source>
        <translation>Cancel the execution.</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>Executed failed!</source>
        <translation>Executed failed!</translation>
    </message>
    <message>
        <source>Executed successfully.</source>
        <translation>Executed successfully.</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>The service cannot be registered. The service already exists.</source>
        <translation>The service cannot be registered. The service already exists.</translation>
    </message>
    <message>
        <source>The execution failed. The service does not exist.</source>
        <translation>The execution failed. The service does not exist.</translation>
    </message>
    <message>
        <source>Register the local service.</source>
        <translation>Register the local service.</translation>
    </message>
    <message>
        <source>UnRegister the local service.</source>
        <translation>UnRegister the local service.</translation>
    </message>
    <message>
        <source>Restart the local service.</source>
        <translation>Restart the local service.</translation>
    </message>
    <message>
        <source>Help tips.</source>
        <translation>Help tips.</translation>
    </message>
    <message>
        <source>It is being processed. Please wait a moment...</source>
        <translation>It is being processed. Please wait a moment...</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>The service cannot be registered. Its program or a folder above it may be changed by users other than root.</source>
        <translation>The service cannot be registered. Its program or a folder above it may be changed by users other than root.</translation>
    </message>
</context>
<context>
    <name>Quorvane::ui::SharedDockBuilder</name>
    <message>
        <source> Log</source>
        <translation> Log</translation>
    </message>
    <message>
        <source>Usage</source>
        <translation>Usage</translation>
    </message>
    <message>
        <source>Double click the IP to connect accelerator.</source>
        <translation>Double click the IP to connect accelerator.</translation>
    </message>
</context>
<context>
    <name>Quorvane::ui::CoreGUIRibbonBuilder</name>
    <message>
        <source>Manage</source>
        <translation>Manage</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>Statistics</translation>
    </message>
</context>
<context>
    <name>Quorvane::ui::Management</name>
    <message>
        <source>Visible Accelerator</source>
        <translation>Visible Accelerator</translation>
    </message>
    <message>
        <source>Visible</source>
        <translation>Visible</translation>
    </message>
    <message>
        <source>Accelerated</source>
        <translation>Accelerated</translation>
    </message>
    <message>
        <source>Exception</source>
        <translation>Exception</translation>
    </message>
    <message>
        <source>Unaccelerated</source>
        <translation>Unaccelerated</translation>
    </message>
    <message>
        <source>INFO</source>
        <translation>INFO</translation>
    </message>
    <message>
        <source>WARNING</source>
        <translation>WARNING</translation>
    </message>
    <message>
        <source>Accelerator disconnect.</source>
        <translation>Accelerator disconnect.</translation>
    </message>
    <message>
        <source>Accelerator network fault.</source>
        <translation>Accelerator network fault.</translation>
    </message>
    <message>
        <source>Manage</source>
        <translation>Manage</translation>
    </message>
    <message>
        <source>S/N</source>
        <translation>S/N</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>Model</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>State</source>
        <translation>State</translation>
    </message>
    <message>
        <source>Accelerate</source>
        <translation>Accelerate</translation>
    </message>
    <message>
        <source>It is being processed. Please wait a moment...</source>
        <translation>It is being processed. Please wait a moment...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>Progress</translation>
    </message>
    <message>
        <source>Accelerator %1(%2) connect %3.</source>
        <translation>Accelerator %1(%2) connect %3.</translation>
    </message>
    <message>
        <source>Accelerator %1(%2) execute command %3. Sensor Restarting...</source>
        <translation>Accelerator %1(%2) execute command %3. Sensor Restarting...</translation>
    </message>
    <message>
        <source>succeffully</source>
        <translation>succeffully</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>failed</translation>
    </message>
</context>
<context>
    <name>Quorvane::ui::StatusBar</name>
    <message>
        <source>The Local Service State: </source>
        <translation>The Local Service State: </translation>
    </message>
    <message>
        <source>Local service registered and running.</source>
        <translation>Local service registered and running.</translation>
    </message>
    <message>
        <source>Local service registered but not running.</source>
        <translation>Local service registered but not running.</translation>
    </message>
    <message>
        <source>Local service not registered.</source>
        <translation>Local service not registered.</translation>
    </message>
    <message>
        <source>The state of the local service is unknown.</source>
        <translation>The state of the local service is unknown.</translation>
    </message>
</context>
<context>
    <name>Quorvane::ALogic::ATimerAndControler</name>
    <message>
        <source>INFO</source>
        <translation>INFO</translation>
    </message>
    <message>
        <source>Scanning Acceleraotr Service...</source>
        <translation>Scanning Acceleraotr Service...</translation>
    </message>
</context>
<context>
    <name>Quorvane::ui::SystemStatistics</name>
    <message>
        <source>Statistics</source>
        <translation>Statistics</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>Value</translation>
    </message>
</context>
<context>
    <name>Quorvane::ui::LogPanel</name>
    <message>
        <source>Clear Log</source>
        <translation>Clear Log</translation>
    </message>
    <message>
        <source>All</source>
        <translation>All</translation>
    </message>
    <message>
        <source>Debug</source>
        <translation>Debug</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>Information</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>Warning</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>Error</translation>
    </message>
    <message>
        <source>The log file %1 cannot be written: %2</source>
        <translation>The log file %1 cannot be written: %2</translation>
    </message>
</context>
</TS>
