#!/bin/sh
# Runs inside the test machine, in the payload folder: registers the server
# in the fresh Wine prefix, records the registry, runs both script suites,
# unregisters and records the registry again. Every result goes to out/.
# Wine stores file names in the locale's character set: UTF-8, so that
# names in any script can be written.
export LANG=C.UTF-8
CLSID='{7B80B66C-7A70-4A8E-A7C4-936A47B42AF0}'
LIBID='{B17C8A74-A559-4748-9AA2-24511BF25A70}'
mkdir -p out

query() {
  wine reg query "$1" /s > "out/$2" 2>&1
  echo "$2 $?" >> out/steps.txt
}

wine regsvr32 /s QuarvelM.32.dll
echo "register $?" > out/steps.txt
query 'HKCR\Quarvel.QuarvelX' reg-progid.txt
query "HKCR\\CLSID\\$CLSID" reg-clsid.txt
query "HKCR\\TypeLib\\$LIBID" reg-typelib.txt

# cscript exits 0 whatever the script found: the last line of its output
# is the result.
# The suites need the corpus files (absent from some checkouts).
if [ -f data/tracemonkey.pdf ]; then
  wine cscript //nologo suite.vbs > out/vbs.txt 2>&1
  wine cscript //nologo suite.js > out/js.txt 2>&1
fi

# A compiled client: named arguments, type and error information,
# aggregation.
wine test_dispatch_client.exe > out/client.txt 2>&1
echo "client $?" >> out/steps.txt

# The FoxPro library in the host double, and the installed fonts.
wine test_foxpro.exe > out/foxpro.txt 2>&1
echo "foxpro $?" >> out/steps.txt
wine test_fonts_gdi.exe > out/fonts.txt 2>&1
echo "fonts $?" >> out/steps.txt

wine regsvr32 /s /u QuarvelM.32.dll
echo "unregister $?" >> out/steps.txt

# For the current user only.
wine regsvr32 /s /n /i:user QuarvelM.32.dll
echo "register-user $?" >> out/steps.txt
query 'HKCU\Software\Classes\Quarvel.QuarvelX' reg-user-progid.txt
query "HKCU\\Software\\Classes\\CLSID\\$CLSID" reg-user-clsid.txt
wine regsvr32 /s /u /n /i:user QuarvelM.32.dll
echo "unregister-user $?" >> out/steps.txt
query 'HKCU\Software\Classes\Quarvel.QuarvelX' unreg-user-progid.txt
query 'HKCR\Quarvel.QuarvelX' unreg-progid.txt
query "HKCR\\CLSID\\$CLSID" unreg-clsid.txt
query "HKCR\\TypeLib\\$LIBID" unreg-typelib.txt
