@echo off
rem An example nightly batch that runs LINEDROP with nobody watching. It
rem works in the BBS directory and appends every report to NIGHTLY.LOG
rem there. It stops at the first LINEDROP that fails. LINEDROP itself
rem finishes what a cut-off run left where it can tell; where it cannot,
rem it stops with error 80 beside KRV_LOCK.TMP and changes nothing, and
rem the log says so (UPRESUME.DOC, LINEDROP and AFTER A POWER CUT).
C:
cd \PCB
linedrop C:\PCB\FILES.BBS NUKED: >> NIGHTLY.LOG
if errorlevel 81 goto failed
if errorlevel 80 goto held
if errorlevel 1 goto failed
rem More LINEDROP lines here, each followed by the same three tests.
goto end
:held
echo LINEDROP stopped at KRV_LOCK.TMP (report above): the file beside it may be short (UPRESUME.DOC, LINEDROP)>> NIGHTLY.LOG
goto end
:failed
echo LINEDROP failed (the report above tells why): no later one ran>> NIGHTLY.LOG
:end
