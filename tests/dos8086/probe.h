// What the 8086 route's probes share with their start-up (probestart.S)
// and with their host builds (probe_host.cpp): the probe's own code is
// probeMain, and it writes through putChar.
#pragma once

extern "C" {
void probeMain();
void putChar(char c);
}
