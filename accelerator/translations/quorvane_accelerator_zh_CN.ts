<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QObject</name>
    <message>
        <source>Critical</source>
        <translation>严重错误</translation>
    </message>
    <message>
        <source>To ensure the application runs smoothly, please run it as an administrator.</source>
        <translation>为确保程序正常运行，请以管理员身份运行。</translation>
    </message>
    <message>
        <source>Dravel Sensor Configuration Tool</source>
        <translation>Dravel 传感器配置工具</translation>
    </message>
</context>
<context>
    <name>Quorvane::ui::QuorvaAcceleratorApp</name>
    <message>
        <source>Question</source>
        <translation>询问</translation>
    </message>
    <message>
        <source>Are you sure you want to perform this operation?</source>
        <translation>确定要执行此操作吗？</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>信息</translation>
    </message>
    <message>
        <source>Cancel the execution.</source>
        <translation>已取消执行。</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Executed failed!</source>
        <translation>执行失败！</translation>
    </message>
    <message>
        <source>Executed successfully.</source>
        <translation>执行成功。</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>The service cannot be registered. The service already exists.</source>
        <translation>无法注册服务。服务已存在。</translation>
    </message>
    <message>
        <source>The execution failed. The service does not exist.</source>
        <translation>执行失败。服务不存在。</translation>
    </message>
    <message>
        <source>Register the local service.</source>
        <translation>注册本地服务。</translation>
    </message>
    <message>
        <source>UnRegister the local service.</source>
        <translation>注销本地服务。</translation>
    </message>
    <message>
        <source>Restart the local service.</source>
        <translation>重启本地服务。</translation>
    </message>
    <message>
        <source>Help tips.</source>
        <translation>帮助提示。</translation>
    </message>
    <message>
        <source>It is being processed. Please wait a moment...</source>
        <translation>正在处理，请稍候...</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>进度</translation>
    </message>
    <message>
        <source>The service cannot be registered. Its program or a folder above it may be changed by users other than root.</source>
        <translation>无法注册服务。其程序或上级文件夹可被 root 以外的用户修改。</translation>
    </message>
</context>
<context>
    <name>Quorvane::ui::SharedDockBuilder</name>
    <message>
        <source> Log</source>
        <translation> 日志</translation>
    </message>
    <message>
        <source>Usage</source>
        <translation>用法</translation>
    </message>
    <message>
        <source>Double click the IP to connect accelerator.</source>
        <translation>双击 IP 连接加速器。</translation>
    </message>
</context>
<context>
    <name>Quorvane::ui::CoreGUIRibbonBuilder</name>
    <message>
        <source>Manage</source>
        <translation>管理</translation>
    </message>
    <message>
        <source>Statistics</source>
        <translation>统计</translation>
    </message>
</context>
<context>
    <name>Quorvane::ui::Management</name>
    <message>
        <source>Visible Accelerator</source>
        <translation>可见加速器</translation>
    </message>
    <message>
        <source>Visible</source>
        <translation>可见</translation>
    </message>
    <message>
        <source>Accelerated</source>
        <translation>已加速</translation>
    </message>
    <message>
        <source>Exception</source>
        <translation>异常</translation>
    </message>
    <message>
        <source>Unaccelerated</source>
        <translation>未加速</translation>
    </message>
    <message>
        <source>INFO</source>
        <translation>信息</translation>
    </message>
    <message>
        <source>WARNING</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Accelerator disconnect.</source>
        <translation>加速器已断开。</translation>
    </message>
    <message>
        <source>Accelerator network fault.</source>
        <translation>加速器网络故障。</translation>
    </message>
    <message>
        <source>Manage</source>
        <translation>管理</translation>
    </message>
    <message>
        <source>S/N</source>
        <translation>序列号</translation>
    </message>
    <message>
        <source>IP</source>
        <translation>IP</translation>
    </message>
    <message>
        <source>Model</source>
        <translation>型号</translation>
    </message>
    <message>
        <source>Version</source>
        <translation>版本</translation>
    </message>
    <message>
        <source>State</source>
        <translation>状态</translation>
    </message>
    <message>
        <source>Accelerate</source>
        <translation>加速</translation>
    </message>
    <message>
        <source>It is being processed. Please wait a moment...</source>
        <translation>正在处理，请稍候...</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Progress</source>
        <translation>进度</translation>
    </message>
    <message>
        <source>Accelerator %1(%2) connect %3.</source>
        <translation>加速器 %1(%2) 连接%3。</translation>
    </message>
    <message>
        <source>Accelerator %1(%2) execute command %3. Sensor Restarting...</source>
        <translation>加速器 %1(%2) 执行命令%3。传感器正在重启...</translation>
    </message>
    <message>
        <source>succeffully</source>
        <translation>成功</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>失败</translation>
    </message>
</context>
<context>
    <name>Quorvane::ui::StatusBar</name>
    <message>
        <source>The Local Service State: </source>
        <translation>本地服务状态: </translation>
    </message>
    <message>
        <source>Local service registered and running.</source>
        <translation>本地服务已注册并运行。</translation>
    </message>
    <message>
        <source>Local service registered but not running.</source>
        <translation>本地服务已注册但未运行。</translation>
    </message>
    <message>
        <source>Local service not registered.</source>
        <translation>本地服务未注册。</translation>
    </message>
    <message>
        <source>The state of the local service is unknown.</source>
        <translation>本地服务状态未知。</translation>
    </message>
</context>
<context>
    <name>Quorvane::ALogic::ATimerAndControler</name>
    <message>
        <source>INFO</source>
        <translation>信息</translation>
    </message>
    <message>
        <source>Scanning Acceleraotr Service...</source>
        <translation>正在扫描加速器服务...</translation>
    </message>
</context>
<context>
    <name>Quorvane::ui::SystemStatistics</name>
    <message>
        <source>Statistics</source>
        <translation>统计</translation>
    </message>
    <message>
        <source>Name</source>
        <translation>名称</translation>
    </message>
    <message>
        <source>Value</source>
        <translation>数值</translation>
    </message>
</context>
<context>
    <name>Quorvane::ui::LogPanel</name>
    <message>
        <source>Clear Log</source>
        <translation>清除日志</translation>
    </message>
    <message>
        <source>All</source>
        <translation>全部</translation>
    </message>
    <message>
        <source>Debug</source>
        <translation>调试</translation>
    </message>
    <message>
        <source>Information</source>
        <translation>信息</translation>
    </message>
    <message>
        <source>Warning</source>
        <translation>警告</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>The log file %1 cannot be written: %2</source>
        <translation>无法写入日志文件 %1：%2</translation>
    </message>
</context>
</TS>
