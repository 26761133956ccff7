@echo off
rem An example receive batch for Zmodem uploads on one node.
rem PCBoard runs it with the port (%1), the speed (%2) and the upload
rem directory (%3); PCBDRIVE, PCBDIR and PCBNODE are set for the node.
rem DSZ writes its log, DSZLOG, in the current directory, and UPRESUME
rem reads it in the BBS directory: both run there.
%PCBDRIVE%
cd %PCBDIR%
set DSZLOG=DSZLOG.%PCBNODE%
dsz port %1 speed %2 ha slow restrict rz -rr %3
rem The hand-off file, in the directory of line 7 of the node's config:
rem its first line goes into every rescue record of this run. A door of
rem the BBS may leave one before the transfer; else this writes it.
if exist C:\PCB\CONFKRV.%PCBNODE% goto handedoff
echo Node %PCBNODE%> C:\PCB\CONFKRV.%PCBNODE%
:handedoff
rem Right after the transfer, while the broken uploads and DSZ's log are
rem still there (before the host reads the log and deletes failed uploads):
upresume C:\PCB\NODE%PCBNODE%.CFG
rem ERRORLEVEL: 0 done, whether or not anything was rescued; 1 no config
rem file named, or DSZ left no log; 254 DOS too old or memory short;
rem 255 Ctrl-Break; anything else a file error (UPRESUME.DOC, FILE ERRORS).
