@echo off
rem An example receive batch for Zmodem uploads, the same for every node.
rem PCBoard runs it with the port (%1), the speed (%2) and the upload
rem directory (%3); PCBDRIVE, PCBDIR and PCBNODE are set for the node, and
rem DSZLOG by the node's start batch: the log PCBoard reads after this
rem batch to learn what was uploaded. Change none of them here.
rem DSZ writes its log in the current directory, and UPRESUME reads it in
rem the BBS directory: both run there. A log left from an earlier session
rem goes first, so that it holds this transfer's entries only.
%PCBDRIVE%
cd %PCBDIR%
if not "%DSZLOG%"=="" if exist %DSZLOG% del %DSZLOG%
dsz port %1 speed %2 ha slow restrict rz -rr %3
rem The hand-off file, in the directory of line 7 of the node's config:
rem its first line goes into every rescue record of this run. A door of
rem the BBS may leave one before the transfer; else this writes it.
if exist C:\PCB\CONFKRV.%PCBNODE% goto handedoff
echo Node %PCBNODE%> C:\PCB\CONFKRV.%PCBNODE%
:handedoff
rem Right after the transfer, while the broken uploads and DSZ's log are
rem still there (before the host reads the log and deletes failed uploads).
rem UPRESUME's reports are appended to UPRESUME.n in the BBS directory (n
rem the node), each with a line that says what its exit code means: the
rem node's screen is cleared for the next caller. UPRESUME.DOC, EXIT CODES
rem and TROUBLESHOOTING, say more.
upresume C:\PCB\NODE%PCBNODE%.CFG >> UPRESUME.%PCBNODE%
if errorlevel 255 goto break
if errorlevel 254 goto cannotrun
if errorlevel 200 goto fault
if errorlevel 2 goto report
if errorlevel 1 goto nolog
goto end
:nolog
echo Exit code 1: no DSZ log (check PCBDRIVE, PCBDIR, DSZLOG) or no config file named>> UPRESUME.%PCBNODE%
goto end
:report
echo A file error: the report above tells which (UPRESUME.DOC)>> UPRESUME.%PCBNODE%
goto end
:fault
echo Exit code 200: a fault in UPRESUME itself, please report it>> UPRESUME.%PCBNODE%
goto end
:cannotrun
echo Exit code 254: DOS older than 3.1, or too little memory>> UPRESUME.%PCBNODE%
goto end
:break
echo Exit code 255: Ctrl-Break or Ctrl-C>> UPRESUME.%PCBNODE%
:end
