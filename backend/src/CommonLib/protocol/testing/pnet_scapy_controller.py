#!/usr/bin/python3
"""Test support: a PROFINET controller built from scapy's PROFINET layers, so
the device is checked against a reading of the protocol that is not ours.

Usage: pnet_scapy_controller.py <interface> <device address>

On <interface> it finds the device by DCP identify, then reads records over
connectionless RPC without a relation (implicit read): I&M0 and I&M1, which
the device serves, and I&M4, which it refuses. Each check prints one line;
the exit status is 0 when every check held.
"""

import os
import socket
import sys
import uuid

from scapy.contrib.pnio import ProfinetIO
from scapy.contrib.pnio_dcp import ProfinetDCP
from scapy.contrib.pnio_rpc import (IM0Block, IM1Block, IODReadReq, IODReadRes, PNIOServiceReqPDU,
                                    PNIOServiceResPDU, RPC_INTERFACE_UUID)
from scapy.layers.dcerpc import DceRpc4
from scapy.layers.l2 import Ether

RPC_PORT = 34964
FAILURES = []


def check(what, held, detail=""):
    print(("ok" if held else "FAILED") + " " + what + ("" if held else ": " + str(detail)))
    if not held:
        FAILURES.append(what)


def identify(interface):
    """The device's answer to DCP identify all, as scapy dissects it."""
    raw = socket.socket(socket.AF_PACKET, socket.SOCK_RAW, socket.htons(0x8892))
    raw.bind((interface, 0))
    raw.settimeout(2.0)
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


def implicit_read(device, index, length=64):
    """One implicit record read: the response's status and its blocks."""
    dcerpc = DceRpc4(ptype="request", flags1=0x20, endian="little", opnum=5,
                     object=uuid.UUID("dea00000-6c97-11d1-8271-0001beeffeed"),
                     if_id=RPC_INTERFACE_UUID["UUID_IO_DeviceInterface"], act_id=uuid.uuid4(),
                     seqnum=index)
    read = IODReadReq(seqNum=1, ARUUID=uuid.UUID(int=0), API=0, slotNumber=0, subslotNumber=1,
                      index=index, recordDataLength=length)
    request = dcerpc / PNIOServiceReqPDU(args_max=1024, blocks=[read])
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


def block_of(blocks, kind):
    for block in blocks:
        if isinstance(block, kind):
            return block
    return None


def main():
    interface, device = sys.argv[1], sys.argv[2]
    answer = identify(interface)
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

    sys.stdout.flush()
    return 1 if FAILURES else 0


if __name__ == "__main__":
    os.environ.setdefault("SCAPY_USE_LIBPCAP", "no")
    sys.exit(main())
