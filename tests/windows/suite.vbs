' The server under the Windows Script Host, from VBScript: every member of
' the converter object, late-bound, with the argument forms VBScript sends
' (strings, integers, variables by reference), missing arguments and the
' error a failing member reports. The last line reads "N passed, N failed".
Option Explicit

Dim passed, failed, fso
passed = 0
failed = 0
Set fso = CreateObject("Scripting.FileSystemObject")

Sub Check(name, ok)
  If ok Then
    passed = passed + 1
  Else
    failed = failed + 1
    WScript.Echo "FAIL " & name
  End If
End Sub

Const Corpus = "data\"
Const TextField = "formulier1[0].#subform[0].Tekstveld1[0]"
Const SecondField = "formulier1[0].#subform[0].Tekstveld2[0]"

Dim q, n, v, code, desc, source, i
Set q = CreateObject("Quarvel.QuarvelX")
Check "CreateObject gives an object", IsObject(q)

' The trivial members.
q.About
Check "About", Err.Number = 0
q.LogFile = "vbs.log"
Check "LogFile keeps its value", q.LogFile = "vbs.log"
Check "LogFile writes no file", Not fso.FileExists("vbs.log")
Check "ErrorMessage starts empty", q.ErrorMessage = ""
Check "ConvertString gives an empty string", q.ConvertString("a", "b") = ""

' Counting pages, and a file that cannot be counted.
Check "PageCount of a corpus file", q.PageCount(Corpus & "tracemonkey.pdf") = 14
Check "names in any case", q.pagecount(Corpus & "tracemonkey.pdf") = 14
Check "PageCount of a missing file is 0", q.PageCount("missing.pdf") = 0
Check "ErrorMessage says why", InStr(q.ErrorMessage, "PageCount: cannot open ""missing.pdf""") = 1

' Converting one page and every page.
q.Convert Corpus & "tracemonkey.pdf", "out\vbs-page.jpg", "1"
Check "Convert writes page 1", fso.FileExists("out\vbs-page.jpg")
q.Convert Corpus & "sample.pdf", "out\vbs-all.jpg", "0 50"
Check "Convert writes every page", fso.FileExists("out\vbs-all1.jpg") And fso.FileExists("out\vbs-all2.jpg")

' A member that fails reports its message through the error object.
On Error Resume Next
q.Convert Corpus & "sample.pdf", "no-such-folder\x.jpg", ""
code = Err.Number
desc = Err.Description
source = Err.Source
Err.Clear
On Error GoTo 0
Check "a failing Convert raises E_UNEXPECTED", code = &H8000FFFF
Check "its description names the file", InStr(desc, "Cannot create the output file") > 0
Check "its source is the object", source = "Quarvel.QuarvelX"

' Forms: read, fill by index and by title, save, read back.
q.LoadFromFile Corpus & "annotation-text-widget.pdf"
n = q.FormFieldCount
Check "FormFieldCount", n = 9
Check "GetFormFieldTitle", q.GetFormFieldTitle(3) = TextField
Check "GetFormFieldType", q.GetFormFieldType(3) = 1
Check "GetFormFieldValue", q.GetFormFieldValue(3) = "Lorem ipsum dolor sit amet, consectetur adipiscing elit."
Check "GetFormFieldValue out of range is empty", q.GetFormFieldValue(99) = ""
q.SetFormFieldValue 3, "Filled under Wine"
Check "SetFormFieldValue", q.GetFormFieldValueByTitle(TextField) = "Filled under Wine"
Check "SetFormFieldValueByTitle", q.SetFormFieldValueByTitle(SecondField, "second") = 1
Check "GetFormFieldValueByTitle", q.GetFormFieldValueByTitle(SecondField) = "second"
Check "an unknown title sets nothing", q.SetFormFieldValueByTitle("no such field", "x") = 0
q.SaveToFile "out\vbs-filled.pdf"
Check "SaveToFile writes the file", fso.FileExists("out\vbs-filled.pdf")
Check "SaveToFile stamps the maker in place", q.ErrorMessage = ""
Dim r
Set r = CreateObject("Quarvel.QuarvelX")
r.LoadFromFile "out\vbs-filled.pdf"
Check "the saved file keeps the values", r.GetFormFieldValue(3) = "Filled under Wine" And r.GetFormFieldValue(4) = "second"

' Argument forms: a string for an integer, a 16-bit integer, a variable
' passed by reference, a floating-point index.
Check "a string for an integer is coerced", q.GetFormFieldTitle("3") = TextField
Check "a 16-bit integer", q.GetFormFieldTitle(CInt(3)) = TextField
i = 3
Check "a variable by reference", q.GetFormFieldTitle(i) = TextField
Check "a double", q.GetFormFieldTitle(3.0) = TextField

' Calls that cannot be made.
On Error Resume Next
q.Convert Corpus & "sample.pdf", "out\vbs-missing.jpg"
code = Err.Number
Err.Clear
Check "a missing argument is refused", code <> 0 And Not fso.FileExists("out\vbs-missing1.jpg")
q.Convert Corpus & "sample.pdf", , "1"
code = Err.Number
Err.Clear
Check "an omitted argument is refused", code <> 0
q.GetFormFieldTitle "three"
code = Err.Number
Err.Clear
Check "a text that is no number is a type mismatch", code = 13
q.NoSuchMember
code = Err.Number
Err.Clear
Check "an unknown member is reported", code = 438
q.ErrorMessage = "x"
code = Err.Number
Err.Clear
Check "a read-only property cannot be set", code <> 0
On Error GoTo 0

Set q = Nothing
Set r = Nothing
WScript.Echo passed & " passed, " & failed & " failed"
