#!/usr/bin/python3
"""Test support: a PROFINET controller built from scapy's PROFINET layers, so
the device is checked against a reading of the protocol that is not ours.

Usage: pnet_scapy_controller.py <interface> <device address>

On <interface> it finds the device by DCP identify, then reads records over
connectionless RPC without a relation (implicit read): I&M0 and I&M1, which
the device serves, and I&M4, which it refuses. Then it connects at a 128 ms
cycle, is refused a second relation, ends the parameterisation, takes the
device's cyclic frames and releases. Each check prints one line; the exit
status is 0 when every check held.
"""

import os
import socket
import sys
import uuid

from scapy.contrib.pnio import ProfinetIO
from scapy.contrib.pnio_dcp import ProfinetDCP
from scapy.contrib.pnio_rpc import (IM0Block, IM1Block, AlarmCRBlockReq, ARBlockReq, ExpectedSubmodule,
                                    ExpectedSubmoduleAPI, ExpectedSubmoduleBlockReq,
                                    ExpectedSubmoduleDataDescription, IOCRAPI, IOCRAPIObject, IOCRBlockReq,
                                    IOCRBlockRes, IODControlReq, IODReadReq, IODReadRes, PNIOServiceReqPDU,
                                    PNIOServiceResPDU, RPC_INTERFACE_UUID)
from scapy.layers.dcerpc import DceRpc4
from scapy.layers.l2 import Ether

RPC_PORT = 34964
FAILURES = []


def check(what, held, detail=""):
    print(("ok" if held else "FAILED") + " " + what + ("" if held else ": " + str(detail)))
    if not held:
        FAILURES.append(what)


def open_raw(interface):
    raw = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(0x8892))
    raw.bind((interface, 0))
    raw.settimeout(2.0)
    return raw


def identify(raw):
    """The device's answer to DCP identify all, as scapy dissects it."""
    request = (Ether(dst="01:0e:cf:00:00:00", src=raw.getsockname()[4], type=0x8892) /
               ProfinetIO(frameID=0xFEFE) /
               ProfinetDCP(service_id=5, service_type=0, xid=0x51, dcp_data_length=4, option=255,
                           sub_option=255, dcp_block_length=0))
    for _ in range(10):
        raw.send(bytes(request))
        try:
            while True:
                frame = Ether(raw.recv(1518))
                if ProfinetIO in frame and frame[ProfinetIO].frameID == 0xFEFF:
                    return frame
        except socket.timeout:
            continue
    return None


def call(device, opnum, blocks):
    """One request and its response's status and blocks; None when unanswered."""
    dcerpc = DceRpc4(ptype="request", flags1=0x20, endian="little", opnum=opnum,
                     object=uuid.UUID("dea00000-6c97-11d1-8271-0001beeffeed"),
                     if_id=RPC_INTERFACE_UUID["UUID_IO_DeviceInterface"], act_id=uuid.uuid4())
    request = dcerpc / PNIOServiceReqPDU(args_max=1024, blocks=blocks)
    udp = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    udp.settimeout(2.0)
    for _ in range(10):
        udp.sendto(bytes(request), (device, RPC_PORT))
        try:
            answer = DceRpc4(udp.recv(65535))
        except socket.timeout:
            continue
        if PNIOServiceResPDU in answer and answer.act_id == dcerpc.act_id:
            response = answer[PNIOServiceResPDU]
            return response.status, response.blocks
    return None, []


def implicit_read(device, index, length=64):
    """One implicit record read: the response's status and its blocks."""
    read = IODReadReq(seqNum=1, ARUUID=uuid.UUID(int=0), API=0, slotNumber=0, subslotNumber=1,
                      index=index, recordDataLength=length)
    return call(device, 5, [read])


# The sensor's plugging as its description file has it: (slot, module,
# subslot, submodule, input bytes, output bytes).
PLUGGING = [(0, 1, 0x0001, 0x0001, 0, 0), (0, 1, 0x8000, 0x8000, 0, 0), (0, 1, 0x8001, 0x8001, 0, 0),
            (1, 48, 1, 304, 0, 8), (2, 49, 1, 305, 300, 0), (3, 50, 1, 306, 45, 0)]
INPUT_FRAME_ID = 0x8002
OUTPUT_FRAME_ID = 0x8001


def iocr(input_cr, reduction):
    """An IOCR laid out from the plugging: data and status of one direction,
    then the consumer statuses of the other. Its length and the block."""
    data, iocs, at = [], [], 0
    for slot, _, subslot, _, inputs, outputs in PLUGGING:
        if (outputs > 0) != input_cr:
            data.append(IOCRAPIObject(SlotNumber=slot, SubslotNumber=subslot, FrameOffset=at))
            at += (inputs if input_cr else outputs) + 1
    for slot, _, subslot, _, inputs, outputs in PLUGGING:
        if (outputs > 0) == input_cr:
            iocs.append(IOCRAPIObject(SlotNumber=slot, SubslotNumber=subslot, FrameOffset=at))
            at += 1
    length = max(at, 40)
    block = IOCRBlockReq(IOCRType=1 if input_cr else 2, IOCRReference=1 if input_cr else 2,
                         IOCRProperties_RTClass=2, DataLength=length,
                         FrameID=INPUT_FRAME_ID if input_cr else OUTPUT_FRAME_ID, SendClockFactor=32,
                         ReductionRatio=reduction, IOCRMulticastMACAdd="00:00:00:00:00:00",
                         APIs=[IOCRAPI(API=0, IODataObjects=data, IOCSs=iocs)])
    return length, block


def expected_submodules():
    blocks = []
    for slot in sorted({entry[0] for entry in PLUGGING}):
        entries = [entry for entry in PLUGGING if entry[0] == slot]
        submodules = []
        for _, _, subslot, submodule, inputs, outputs in entries:
            kind = 2 if outputs > 0 else (1 if inputs > 0 else 0)
            submodules.append(ExpectedSubmodule(
                SubslotNumber=subslot, SubmoduleIdentNumber=submodule, SubmoduleProperties_Type=kind,
                DataDescription=[ExpectedSubmoduleDataDescription(
                    DataDescription=2 if outputs > 0 else 1, SubmoduleDataLength=outputs or inputs,
                    LengthIOCS=1, LengthIOPS=1)]))
        blocks.append(ExpectedSubmoduleBlockReq(APIs=[ExpectedSubmoduleAPI(
            API=0, SlotNumber=slot, ModuleIdentNumber=entries[0][1], Submodules=submodules)]))
    return blocks


def connect(device, mac, ar_uuid, reduction):
    """A connect at send clock 1 ms and the reduction ratio given; the status,
    the response's blocks and the input frame's data length."""
    ar = ARBlockReq(ARType=1, ARUUID=ar_uuid, SessionKey=1, CMInitiatorMacAdd=mac,
                    CMInitiatorObjectUUID=uuid.uuid4(), ARProperties_StartupMode="Advanced",
                    ARProperties_ParametrizationServer="CM_Initator", ARProperties_State=1,
                    CMInitiatorActivityTimeoutFactor=600, CMInitiatorStationName=b"scapy-controller")
    input_length, input_cr = iocr(True, reduction)
    _, output_cr = iocr(False, reduction)
    status, blocks = call(device, 0, [ar, input_cr, output_cr, AlarmCRBlockReq()] + expected_submodules())
    return status, blocks, input_length


def control(device, opnum, ar_uuid, **command):
    return call(device, opnum, [IODControlReq(ARUUID=ar_uuid, SessionKey=1, **command)])[0]


def input_counters(raw, input_length, count):
    """The cycle counters of the device's next `count` input frames."""
    counters = []
    for _ in range(count * 50):
        if len(counters) == count:
            break
        try:
            frame = raw.recv(1518)
        except socket.timeout:
            continue
        if len(frame) >= 16 + input_length + 4 and frame[12:14] == b"\x88\x92" and \
                int.from_bytes(frame[14:16], "big") == INPUT_FRAME_ID:
            counters.append(int.from_bytes(frame[16 + input_length:18 + input_length], "big"))
    return counters


def block_of(blocks, kind):
    for block in blocks:
        if isinstance(block, kind):
            return block
    return None


def main():
    interface, device = sys.argv[1], sys.argv[2]
    raw = open_raw(interface)
    answer = identify(raw)
    check("DCP identify is answered", answer is not None)
    if answer is not None:
        blocks = {(b.option, b.sub_option): b for b in answer[ProfinetDCP].dcp_blocks}
        name = blocks.get((2, 2))
        ids = blocks.get((2, 3))
        check("the name of station", name is not None and name.name_of_station == b"line-4",
              name and name.name_of_station)
        check("vendor and device", ids is not None and (ids.vendor_id, ids.device_id) == (0xFEED, 0xBEEF),
              ids and (hex(ids.vendor_id), hex(ids.device_id)))

    status, blocks = implicit_read(device, 0xAFF0)
    check("I&M0 is read", status == 0 and block_of(blocks, IODReadRes) is not None, status)
    im0 = block_of(blocks, IM0Block)
    check("I&M0 announces I&M1 to I&M3", im0 is not None and im0.IMSupported == 0x000E,
          im0 and hex(im0.IMSupported))
    check("I&M0 names the vendor", im0 is not None and (im0.VendorIDHigh, im0.VendorIDLow) == (0xFE, 0xED))

    status, blocks = implicit_read(device, 0xAFF1)
    im1 = block_of(blocks, IM1Block)
    check("I&M1 is read", status == 0 and im1 is not None, status)
    check("I&M1 carries its tag function", im1 is not None and im1.IMTagFunction.rstrip() == b"tarnel sensor",
          im1 and im1.IMTagFunction)

    # A refusal: ErrorCode 0xDE (read), ErrorDecode 0x80 (PNIORW), ErrorCode1
    # 0xB0 (invalid index), ErrorCode2 0, one 32-bit value in the answer's
    # byte order.
    status, blocks = implicit_read(device, 0xAFF4)
    check("I&M4 is refused as an invalid index", status == 0xDE80B000, status if status is None else hex(status))

    # A relation at 128 ms: send clock 32 (1 ms) x reduction ratio 128.
    ar_uuid = uuid.uuid4()
    status, blocks, input_length = connect(device, raw.getsockname()[4], ar_uuid, 128)
    check("the connect is taken", status == 0, status)
    frame_ids = {block.IOCRType: block.FrameID for block in blocks if isinstance(block, IOCRBlockRes)}
    check("the input frame keeps its id", frame_ids.get(1) == INPUT_FRAME_ID, frame_ids)
    status, _, _ = connect(device, raw.getsockname()[4], uuid.uuid4(), 128)
    check("a second relation is refused out of AR resources", status == 0xDB814004,
          status if status is None else hex(status))
    check("the parameterisation ends", control(device, 4, ar_uuid, ControlCommand_PrmEnd=1) == 0)
    counters = input_counters(raw, input_length, 6)
    steps = [(b - a) & 0xFFFF for a, b in zip(counters, counters[1:])]
    check("input frames come", len(counters) == 6, counters)
    check("the cycle counter steps by 128 ms (4096 x 31.25 us)", steps and all(step == 4096 for step in steps),
          steps)
    check("the relation is released", control(device, 1, ar_uuid, ControlCommand_Release=1) == 0)

    sys.stdout.flush()
    return 1 if FAILURES else 0


if __name__ == "__main__":
    os.environ.setdefault("SCAPY_USE_LIBPCAP", "no")
    sys.exit(main())
