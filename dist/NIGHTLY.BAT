@echo off
rem An example nightly batch that runs LINEDROP with nobody watching. It
rem works in the BBS directory and appends every report to NIGHTLY.LOG
rem there. It stops at the first LINEDROP that fails, and runs none while
rem a KRV_COOL.TMP stands in KRV_LOCK.TMP beside FILES.BBS: after a
rem cut-off run that file may hold a file's only copy, and the sysop looks
rem first (UPRESUME.DOC, LINEDROP and AFTER A POWER CUT).
C:
cd \PCB
if exist C:\PCB\KRV_LOCK.TMP\KRV_COOL.TMP goto leftover
linedrop C:\PCB\FILES.BBS NUKED: >> NIGHTLY.LOG
if errorlevel 1 goto failed
rem More LINEDROP lines here, each followed by the same test.
goto end
:leftover
echo KRV_COOL.TMP stands in C:\PCB\KRV_LOCK.TMP: no LINEDROP ran (UPRESUME.DOC)>> NIGHTLY.LOG
goto end
:failed
echo LINEDROP failed (the report above tells why): no later one ran>> NIGHTLY.LOG
:end
