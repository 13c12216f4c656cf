#!/usr/bin/python3
"""Test support: a PROFINET controller built from scapy's PROFINET layers, so
the device is checked against a reading of the protocol that is not ours.

Usage: pnet_scapy_controller.py <interface> <device address> <GSDML file> [capture file]

On <interface> it finds the device by DCP identify, sets its name of station
and finds it again by the new name, then reads records over connectionless
RPC without a relation (implicit read): I&M0 and I&M1, which the device
serves, and I&M4, which it refuses. Then it runs two relations one after the
other, at a 32 ms and a 128 ms cycle, their IOCRs and expected submodules laid
out from the plugging the GSDML file describes: connect, parameter end, the
device's application ready answered, cyclic frames both ways whose control
bytes start, switch the job and stop (seen in the stamp the device sends
back), release; the second relation is refused while one runs. Last, a
connect at 16 ms and one expecting a submodule the device lacks are refused.
With a capture file, dumpcap records the run on <interface>. Each check
prints one line; the exit status is 0 when every check held.
"""

import os
import socket
import sys
import time
import subprocess
import uuid
from xml.etree import ElementTree

from scapy.contrib.pnio import ProfinetIO
from scapy.contrib.pnio_dcp import DCPControlBlock, ProfinetDCP
from scapy.contrib.pnio_rpc import (IM0Block, IM1Block, AlarmCRBlockReq, ARBlockReq, ExpectedSubmodule,
                                    ExpectedSubmoduleAPI, ExpectedSubmoduleBlockReq,
                                    ExpectedSubmoduleDataDescription, IOCRAPI, IOCRAPIObject, IOCRBlockReq,
                                    IOCRBlockRes, IODControlReq, IODControlRes, IODReadReq, IODReadRes,
                                    PNIOServiceReqPDU, PNIOServiceResPDU, RPC_INTERFACE_UUID)
from scapy.layers.dcerpc import DceRpc4
from scapy.layers.l2 import Ether
from scapy.packet import Raw

RPC_PORT = 34964
FAILURES = []


def check(what, held, detail=""):
    print(("ok" if held else "FAILED") + " " + what + ("" if held else ": " + str(detail)), flush=True)
    if not held:
        FAILURES.append(what)


def open_raw(interface):
    raw = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(0x8892))
    raw.bind((interface, 0))
    raw.settimeout(2.0)
    return raw


def identify(raw, request=None):
    """The device's answer to DCP identify (all by default), as scapy
    dissects it."""
    if request is None:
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


# The lengths of the GSDML data types that carry no Length of their own.
TYPE_LENGTHS = {"Unsigned8": 1, "Integer8": 1, "Unsigned16": 2, "Integer16": 2, "Unsigned32": 4, "Integer32": 4,
                "Float32": 4, "Unsigned64": 8, "Integer64": 8, "Float64": 8}


def local(tag):
    return tag.rsplit("}", 1)[-1]


def children(element, name):
    return [child for child in element.iter() if local(child.tag) == name]


def io_length(submodule, direction):
    total = 0
    for part in children(submodule, direction):
        for item in children(part, "DataItem"):
            total += int(item.get("Length", TYPE_LENGTHS.get(item.get("DataType"), 0)))
    return total


def read_plugging(path):
    """The plugging the device's description file gives: (slot, module,
    subslot, submodule, input bytes, output bytes), the access point first."""
    root = ElementTree.parse(path).getroot()
    dap = children(root, "DeviceAccessPointItem")[0]
    dap_slot = int(dap.get("FixedInSlots", "0").split()[0])
    dap_module = int(dap.get("ModuleIdentNumber"), 0)
    plugging = []
    for kind in ("VirtualSubmoduleItem", "InterfaceSubmoduleItem", "PortSubmoduleItem"):
        for sub in children(dap, kind):
            plugging.append((dap_slot, dap_module, int(sub.get("SubslotNumber", "1")),
                             int(sub.get("SubmoduleIdentNumber"), 0), io_length(sub, "Input"),
                             io_length(sub, "Output")))
    modules = {module.get("ID"): module for module in children(root, "ModuleItem")}
    for ref in children(dap, "ModuleItemRef"):
        module = modules[ref.get("ModuleItemTarget")]
        slot = int((ref.get("FixedInSlots") or ref.get("AllowedInSlots")).split()[0].split("..")[0])
        for sub in children(module, "VirtualSubmoduleItem"):
            plugging.append((slot, int(module.get("ModuleIdentNumber"), 0), int(sub.get("SubslotNumber", "1")),
                             int(sub.get("SubmoduleIdentNumber"), 0), io_length(sub, "Input"),
                             io_length(sub, "Output")))
    return sorted(plugging)


PLUGGING = []
INPUT_FRAME_ID = 0x8002
OUTPUT_FRAME_ID = 0x8001
SEND_CLOCK = 32  # x 31.25 us: 1 ms
STAMP_LENGTH = 45  # the stamp input: job index, playing, frame, time, position
NEW_NAME = b"line-7-scapy"


def iocr(input_cr, reduction, plugging):
    """An IOCR laid out from the plugging: data and status of one direction,
    then the consumer statuses of the other. Its length, the block and each
    subslot's offset."""
    data, iocs, at, offsets = [], [], 0, {}
    for slot, _, subslot, _, inputs, outputs in plugging:
        if (outputs > 0) != input_cr:
            data.append(IOCRAPIObject(SlotNumber=slot, SubslotNumber=subslot, FrameOffset=at))
            offsets[(slot, subslot)] = at
            at += (inputs if input_cr else outputs) + 1
    for slot, _, subslot, _, inputs, outputs in plugging:
        if (outputs > 0) == input_cr:
            iocs.append(IOCRAPIObject(SlotNumber=slot, SubslotNumber=subslot, FrameOffset=at))
            offsets[("iocs", slot, subslot)] = at
            at += 1
    length = max(at, 40)
    block = IOCRBlockReq(IOCRType=1 if input_cr else 2, IOCRReference=1 if input_cr else 2,
                         IOCRProperties_RTClass=2, DataLength=length,
                         FrameID=INPUT_FRAME_ID if input_cr else OUTPUT_FRAME_ID, SendClockFactor=SEND_CLOCK,
                         ReductionRatio=reduction, IOCRMulticastMACAdd="00:00:00:00:00:00",
                         APIs=[IOCRAPI(API=0, IODataObjects=data, IOCSs=iocs)])
    return length, block, offsets


def expected_submodules(plugging):
    blocks = []
    for slot in sorted({entry[0] for entry in plugging}):
        entries = [entry for entry in plugging if entry[0] == slot]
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


class Relation:
    """One connect's layout: the two frames' lengths and offsets."""

    def __init__(self, ar_uuid, reduction, plugging):
        self.ar_uuid, self.reduction, self.plugging = ar_uuid, reduction, plugging
        self.input_length, self.input_cr, self.input_offsets = iocr(True, reduction, plugging)
        self.output_length, self.output_cr, self.output_offsets = iocr(False, reduction, plugging)
        self.counter = 0


def connect(device, mac, relation):
    """A connect at send clock 1 ms and the relation's reduction ratio: the
    status and the response's blocks."""
    ar = ARBlockReq(ARType=1, ARUUID=relation.ar_uuid, SessionKey=1, CMInitiatorMacAdd=mac,
                    CMInitiatorObjectUUID=uuid.uuid4(), ARProperties_StartupMode="Advanced",
                    ARProperties_ParametrizationServer="CM_Initator", ARProperties_State=1,
                    CMInitiatorActivityTimeoutFactor=600, CMInitiatorStationName=b"scapy-controller")
    return call(device, 0, [ar, relation.input_cr, relation.output_cr, AlarmCRBlockReq()] +
                expected_submodules(relation.plugging))


def control(device, opnum, ar_uuid, **command):
    return call(device, opnum, [IODControlReq(ARUUID=ar_uuid, SessionKey=1, **command)])[0]


def answer_application_ready(server, ar_uuid):
    """Waits for the device's application-ready request and answers it done;
    true when one came for this relation."""
    for _ in range(30):
        try:
            data, source = server.recvfrom(65535)
        except socket.timeout:
            continue
        request = DceRpc4(data)
        # scapy binds no payload to the controller's interface: the NDR
        # header (five 32-bit values), then the big-endian block.
        if request.ptype != 0 or Raw not in request or len(request[Raw].load) < 20:
            continue
        ready = IODControlReq(request[Raw].load[20:])
        if ready.block_type != 0x0112 or ready.ARUUID != ar_uuid or not ready.ControlCommand_ApplicationReady:
            continue
        response = DceRpc4(ptype="response", flags1=0x0A, endian=request.endian, opnum=request.opnum,
                           object=request.object, if_id=request.if_id, act_id=request.act_id,
                           seqnum=request.seqnum, server_boot=request.server_boot) / \
            PNIOServiceResPDU(status=0, blocks=[IODControlRes(block_type=0x8112, ARUUID=ar_uuid,
                                                              SessionKey=ready.SessionKey,
                                                              ControlCommand_Done=1)])
        server.sendto(bytes(response), source)
        return True
    return False


def output_frame(relation, own_mac, device_mac, control_bytes):
    """One cyclic frame of the controller: the control bytes with a good
    provider state, good consumer states, then cycle counter, data status
    (valid, run, primary, station fine) and transfer status."""
    data = bytearray(relation.output_length)
    for (key, at) in relation.output_offsets.items():
        if key[0] == "iocs":
            data[at] = 0x80
    for slot, _, subslot, _, _, outputs in relation.plugging:
        if outputs > 0:
            at = relation.output_offsets[(slot, subslot)]
            data[at:at + outputs] = bytes(control_bytes[:outputs]).ljust(outputs, b"\0")
            data[at + outputs] = 0x80
    relation.counter = (relation.counter + SEND_CLOCK * relation.reduction) & 0xFFFF
    return bytes(Ether(dst=device_mac, src=own_mac, type=0x8892)) + OUTPUT_FRAME_ID.to_bytes(2, "big") + \
        bytes(data) + relation.counter.to_bytes(2, "big") + b"\x35\x00"


def exchange(raw, relation, device_mac, control_bytes, done, limit=200):
    """Sends an output frame per input frame of the device until done(stamp)
    holds for an input frame's stamp; the input frames' cycle counters, and
    whether done held within `limit` input frames."""
    stamp_at = None
    for slot, _, subslot, _, inputs, _ in relation.plugging:
        if inputs == STAMP_LENGTH:
            stamp_at = relation.input_offsets[(slot, subslot)]
    own_mac = raw.getsockname()[4]
    counters = []
    raw.send(output_frame(relation, own_mac, device_mac, control_bytes))
    silent = 0
    for _ in range(limit * 20):
        if len(counters) >= limit or silent > 10:
            break
        try:
            frame, address = raw.recvfrom(1518)
        except socket.timeout:
            silent += 1
            raw.send(output_frame(relation, own_mac, device_mac, control_bytes))
            continue
        if address[2] == socket.PACKET_OUTGOING or len(frame) < 16 + relation.input_length + 4 or \
                frame[12:14] != b"\x88\x92" or int.from_bytes(frame[14:16], "big") != INPUT_FRAME_ID:
            continue
        payload = frame[16:16 + relation.input_length]
        counters.append(int.from_bytes(frame[16 + relation.input_length:18 + relation.input_length], "big"))
        if stamp_at is not None and done(payload[stamp_at:stamp_at + STAMP_LENGTH]):
            return counters, True
        raw.send(output_frame(relation, own_mac, device_mac, control_bytes))
    return counters, False


def block_of(blocks, kind):
    for block in blocks:
        if isinstance(block, kind):
            return block
    return None


def dcp_set_name(raw, device_mac, name):
    """DCP set of the name of station (kept): the error the device answers
    for the name, or None when unanswered."""
    request = (Ether(dst=device_mac, src=raw.getsockname()[4], type=0x8892) / ProfinetIO(frameID=0xFEFD) /
               ProfinetDCP(service_id=4, service_type=0, xid=0x52, option=2, sub_option=2,
                           dcp_block_length=len(name) + 2, block_qualifier=1, name_of_station=name,
                           dcp_data_length=len(name) + 6))
    for _ in range(10):
        raw.send(bytes(request))
        try:
            while True:
                frame = Ether(raw.recv(1518))
                if ProfinetIO in frame and frame[ProfinetIO].frameID == 0xFEFD and ProfinetDCP in frame and \
                        frame[ProfinetDCP].service_id == 4 and frame[ProfinetDCP].xid == 0x52:
                    for block in frame[ProfinetDCP].dcp_blocks:
                        if isinstance(block, DCPControlBlock) and (block.response, block.response_sub_option) == (2, 2):
                            return block.block_error
        except socket.timeout:
            continue
    return None


def identify_by_name(raw, name):
    request = (Ether(dst="01:0e:cf:00:00:00", src=raw.getsockname()[4], type=0x8892) /
               ProfinetIO(frameID=0xFEFE) /
               ProfinetDCP(service_id=5, service_type=0, xid=0x53, option=2, sub_option=2,
                           dcp_block_length=len(name), name_of_station=name, dcp_data_length=len(name) + 4))
    return identify(raw, request)


def status_fields(status):
    """A PNIO status as its four fields: error code, decode, code 1, code 2."""
    return None if status is None else tuple(status.to_bytes(4, "big"))


def whole_relation(raw, server, device, device_mac, plugging, reduction, job, second_refused=False):
    """Connect, parameter end, application ready, cyclic frames that start,
    switch and stop, release."""
    ms = SEND_CLOCK * reduction // 32
    relation = Relation(uuid.uuid4(), reduction, plugging)
    status, blocks = connect(device, raw.getsockname()[4], relation)
    check("the connect at %d ms is taken" % ms, status == 0, status)
    if status != 0:
        return
    frame_ids = {block.IOCRType: block.FrameID for block in blocks if isinstance(block, IOCRBlockRes)}
    check("the input frame keeps its id", frame_ids.get(1) == INPUT_FRAME_ID, frame_ids)
    if second_refused:
        status, _ = connect(device, raw.getsockname()[4], Relation(uuid.uuid4(), reduction, plugging))
        check("a second relation is refused out of AR resources", status == 0xDB814004,
              status if status is None else hex(status))
    check("the parameterisation ends at %d ms" % ms,
          control(device, 4, relation.ar_uuid, ControlCommand_PrmEnd=1) == 0)
    check("the device's application ready is answered at %d ms" % ms,
          answer_application_ready(server, relation.ar_uuid))
    counters, _ = exchange(raw, relation, device_mac, [0, 0], lambda stamp: False, limit=6)
    steps = [(b - a) & 0xFFFF for a, b in zip(counters, counters[1:])]
    check("input frames come at %d ms" % ms, len(counters) == 6, counters)
    check("the cycle counter steps by %d ms (%d x 31.25 us)" % (ms, SEND_CLOCK * reduction),
          steps and all(step == SEND_CLOCK * reduction for step in steps), steps)
    # Start, switch job, stop: each seen in the stamp (job, playing).
    counters, held = exchange(raw, relation, device_mac, [1, 0], lambda stamp: stamp[1] == 1)
    check("a start in the control bytes plays at %d ms" % ms, held, len(counters))
    counters, held = exchange(raw, relation, device_mac, [2, job],
                              lambda stamp: stamp[0] == job and stamp[1] == 1)
    check("a job switch in the control bytes switches to job %d at %d ms" % (job, ms), held, len(counters))
    counters, held = exchange(raw, relation, device_mac, [0, 0], lambda stamp: stamp[1] == 0)
    check("a stop in the control bytes stops at %d ms" % ms, held, len(counters))
    check("the relation at %d ms is released" % ms,
          control(device, 1, relation.ar_uuid, ControlCommand_Release=1) == 0)


def main():
    interface, device, gsdml = sys.argv[1], sys.argv[2], sys.argv[3]
    capture = None
    if len(sys.argv) > 4:
        capture = subprocess.Popen(["/usr/bin/dumpcap", "-i", interface, "-a", "duration:250", "-w", sys.argv[4]],
                                   stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
        # dumpcap names the file it writes once it captures.
        for line in capture.stderr:
            if b"File:" in line:
                break
    plugging = read_plugging(gsdml)
    check("the description file plugs the access point and three modules",
          len({entry[0] for entry in plugging}) == 4, plugging)
    raw = open_raw(interface)
    server = socket.socket(socket.AF_INET, socket.SOCK_DGRAM)
    server.bind(("", RPC_PORT))
    server.settimeout(2.0)
    answer = identify(raw)
    check("DCP identify is answered", answer is not None)
    device_mac = None
    if answer is not None:
        device_mac = answer[Ether].src
        blocks = {(b.option, b.sub_option): b for b in answer[ProfinetDCP].dcp_blocks}
        name = blocks.get((2, 2))
        ids = blocks.get((2, 3))
        check("the name of station", name is not None and name.name_of_station == b"line-4",
              name and name.name_of_station)
        check("vendor and device", ids is not None and (ids.vendor_id, ids.device_id) == (0xFEED, 0xBEEF),
              ids and (hex(ids.vendor_id), hex(ids.device_id)))
        check("DCP set of the name of station is answered done", dcp_set_name(raw, device_mac, NEW_NAME) == 0)
        again = identify_by_name(raw, NEW_NAME)
        names = again and {(b.option, b.sub_option): b for b in again[ProfinetDCP].dcp_blocks}.get((2, 2))
        check("identify by the new name is answered with it",
              names is not None and names.name_of_station == NEW_NAME, names and names.name_of_station)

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

    if device_mac is not None:
        whole_relation(raw, server, device, device_mac, plugging, 32, 3)
        whole_relation(raw, server, device, device_mac, plugging, 128, 5, second_refused=True)

    # Refused connects: ErrorCode 0xDB (connect), ErrorDecode 0x81 (PNIO),
    # ErrorCode1 the faulty block, ErrorCode2 its field.
    status, _ = connect(device, raw.getsockname()[4], Relation(uuid.uuid4(), 16, plugging))
    check("a connect at 16 ms is refused at the IOCR's reduction ratio",
          status_fields(status) == (0xDB, 0x81, 0x02, 0x0B), status_fields(status))
    foreign = [entry if entry[3] != plugging[-1][3] else entry[:3] + (0x7777,) + entry[4:] for entry in plugging]
    status, _ = connect(device, raw.getsockname()[4], Relation(uuid.uuid4(), 128, foreign))
    check("a connect expecting a submodule the device lacks is refused at the expected submodule",
          status_fields(status) == (0xDB, 0x81, 0x03, 0x06), status_fields(status))

    if capture is not None:
        # The capture is stopped once it holds a last frame sent after all
        # the others, so none of the run is left in the kernel's buffer.
        marker = (Ether(dst="01:0e:cf:00:00:00", src=raw.getsockname()[4], type=0x8892) /
                  ProfinetIO(frameID=0xFEFE) /
                  ProfinetDCP(service_id=5, service_type=0, xid=0x5A, dcp_data_length=4, option=255,
                              sub_option=255, dcp_block_length=0))
        held = False
        for _ in range(60):
            raw.send(bytes(marker))
            seen = subprocess.run(["/usr/bin/tshark", "-r", sys.argv[4], "-Y", "pn_dcp.xid == 0x5a"],
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL).stdout
            if seen.strip():
                held = True
                break
            time.sleep(0.5)
        check("the capture holds the whole run", held)
        capture.terminate()
        capture.wait(timeout=30)
    sys.stdout.flush()
    return 1 if FAILURES else 0


if __name__ == "__main__":
    os.environ.setdefault("SCAPY_USE_LIBPCAP", "no")
    sys.exit(main())
