#!/usr/bin/python3
# SPDX-License-Identifier: MIT
"""Modbus TCP peers built from pymodbus (Debian's python3-pymodbus), for the
tests: nobody here wrote the framing they speak.

  mbtcp_peer.py device PORT
      A Modbus TCP server at 127.0.0.1:PORT holding unit 1 only: holding
      register N holds N & 0xFFFF until written. Any other unit is answered
      with exception 0x0B, as a gateway answers for a device it cannot find.

  mbtcp_peer.py gateway PORT SERIAL BAUD
      A gateway at 127.0.0.1:PORT that forwards each read and write to the
      Modbus RTU device on SERIAL (8N1 at BAUD) through pymodbus's serial
      client. A unit that does not answer there is answered with 0x0B.
"""

import logging
import sys

from pymodbus.datastore import ModbusSequentialDataBlock, ModbusServerContext, ModbusSlaveContext
from pymodbus.exceptions import NoSuchSlaveException
from pymodbus.server import StartTcpServer

logging.basicConfig(level=logging.CRITICAL)


# How long the gateway waits for the device behind it.
SERIAL_TIMEOUT = 0.5


def serial_ready(client):
    """pymodbus 3.0's serial client leaves pyserial without a read time-out,
    so a read returns whatever has come at once (as a rule nothing), and
    reconnects so after each failure: the time-out is set on every request."""
    if not client.is_socket_open():
        client.connect()
    client.socket.timeout = SERIAL_TIMEOUT


class ForwardingSlave:
    """A slave context whose registers live in the device behind the gateway."""

    def __init__(self, client, unit):
        self.client = client
        self.unit = unit

    def validate(self, fx, address, count=1):
        return True

    def getValues(self, fx, address, count=1):
        serial_ready(self.client)
        answer = self.client.read_holding_registers(address, count, slave=self.unit)
        if answer.isError():
            raise NoSuchSlaveException(self.unit)
        return answer.registers

    def setValues(self, fx, address, values):
        serial_ready(self.client)
        answer = self.client.write_registers(address, values, slave=self.unit)
        if answer.isError():
            raise NoSuchSlaveException(self.unit)


class AnyUnitContext(ModbusServerContext):
    """Takes a request for any unit to the handler, which answers 0x0B for a
    unit `slave_of` has no slave for; pymodbus itself would drop the request
    unanswered. Unit 0 in the list is pymodbus's sign for "every unit"."""

    def __init__(self, slave_of):
        super().__init__(single=False, slaves={})
        self.slave_of = slave_of

    def slaves(self):
        return [0]

    def __contains__(self, unit):
        return True

    def __getitem__(self, unit):
        slave = self.slave_of(unit)
        if slave is None:
            raise NoSuchSlaveException(unit)
        return slave


def main():
    mode, port = sys.argv[1], int(sys.argv[2])
    if mode == "device":
        block = ModbusSequentialDataBlock(0, [n & 0xFFFF for n in range(65536)])
        # zero_mode: register N is N on the wire, as the transmitter numbers them.
        slave = ModbusSlaveContext(hr=block, zero_mode=True)
        context = AnyUnitContext(lambda unit: slave if unit == 1 else None)
    elif mode == "gateway":
        from pymodbus.client import ModbusSerialClient
        client = ModbusSerialClient(port=sys.argv[3], baudrate=int(sys.argv[4]), parity="N", stopbits=1,
                                    bytesize=8, timeout=SERIAL_TIMEOUT, retries=0)
        context = AnyUnitContext(lambda unit: ForwardingSlave(client, unit))
    else:
        sys.exit("mode: device or gateway")
    StartTcpServer(context=context, address=("127.0.0.1", port))


if __name__ == "__main__":
    main()
