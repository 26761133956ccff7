@echo off
rem An example receive batch for Zmodem uploads on one node.
rem PCBoard runs it with the port (%1), the speed (%2) and the upload
rem directory (%3); PCBDRIVE, PCBDIR and PCBNODE are set for the node.
set DSZLOG=DSZLOG.%PCBNODE%
dsz port %1 speed %2 ha slow restrict rz -rr %3
rem Right after the transfer, while the broken uploads and DSZ's log are
rem still there (before the host reads the log and deletes failed uploads):
upresume C:\PCB\NODE%PCBNODE%.CFG
rem The exit code is 0 also when nothing was rescued. 1 means no config
rem file was named or DSZ left no log; anything else is a file error.
