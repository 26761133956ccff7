@echo off
rem An example nightly batch that runs LINEDROP with nobody watching. It
rem works in the BBS directory, where LINEDROP's KRV_COOL.TMP then lies,
rem and appends every report to NIGHTLY.LOG there. It stops at the first
rem LINEDROP that fails, and runs none while a KRV_COOL.TMP stands: after a
rem cut-off run that file may hold a file's only copy, and the sysop looks
rem first (UPRESUME.DOC, LINEDROP and AFTER A POWER CUT).
C:
cd \PCB
if exist KRV_COOL.TMP goto leftover
linedrop C:\PCB\FILES.BBS NUKED: >> NIGHTLY.LOG
if errorlevel 1 goto failed
rem More LINEDROP lines here, each followed by the same test.
goto end
:leftover
echo KRV_COOL.TMP stands in C:\PCB: no LINEDROP ran (UPRESUME.DOC)>> NIGHTLY.LOG
goto end
:failed
echo LINEDROP failed (the report above tells why): no later one ran>> NIGHTLY.LOG
:end
