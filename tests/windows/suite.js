// The server under the Windows Script Host, from JScript: every member of
// the converter object, late-bound, with JScript's argument forms (strings,
// numbers as integers and doubles), missing arguments and the error a
// failing member reports. The last line reads "N passed, N failed".
var passed = 0, failed = 0;
var fso = new ActiveXObject("Scripting.FileSystemObject");

function check(name, ok) {
  if (ok) {
    passed++;
  } else {
    failed++;
    WScript.Echo("FAIL " + name);
  }
}

// The error a call raises, or null.
function errorOf(call) {
  try {
    call();
  } catch (e) {
    return e;
  }
  return null;
}

var corpus = "data\\";
var textField = "formulier1[0].#subform[0].Tekstveld1[0]";
var secondField = "formulier1[0].#subform[0].Tekstveld2[0]";

var q = new ActiveXObject("Quarvel.QuarvelX");
check("new ActiveXObject gives an object", typeof q == "object");

q.About();
q.LogFile = "js.log";
check("LogFile keeps its value", q.LogFile == "js.log");
check("LogFile writes no file", !fso.FileExists("js.log"));
check("ErrorMessage starts empty", q.ErrorMessage == "");
check("ConvertString gives an empty string", q.ConvertString("a", "b") == "");

check("PageCount of a corpus file", q.PageCount(corpus + "tracemonkey.pdf") == 14);
check("PageCount of a missing file is 0", q.PageCount("missing.pdf") == 0);
check("ErrorMessage says why", q.ErrorMessage.indexOf("PageCount: cannot open \"missing.pdf\"") == 0);

q.Convert(corpus + "tracemonkey.pdf", "out\\js-page.jpg", "1");
check("Convert writes page 1", fso.FileExists("out\\js-page.jpg"));
q.Convert(corpus + "sample.pdf", "out\\js-all.jpg", "");
check("Convert writes every page", fso.FileExists("out\\js-all1.jpg") && fso.FileExists("out\\js-all2.jpg"));

var e = errorOf(function () { q.Convert(corpus + "sample.pdf", "no-such-folder\\x.jpg", ""); });
check("a failing Convert raises an error", e != null);
check("its number is E_UNEXPECTED", e != null && (e.number >>> 0) == 0x8000FFFF);
check("its description names the file", e != null && e.description.indexOf("Cannot create the output file") >= 0);

q.LoadFromFile(corpus + "annotation-text-widget.pdf");
check("FormFieldCount", q.FormFieldCount == 9);
check("GetFormFieldTitle", q.GetFormFieldTitle(3) == textField);
check("GetFormFieldType", q.GetFormFieldType(3) == 1);
check("GetFormFieldValue", q.GetFormFieldValue(3) == "Lorem ipsum dolor sit amet, consectetur adipiscing elit.");
q.SetFormFieldValue(3, "Filled from JScript");
check("SetFormFieldValue", q.GetFormFieldValueByTitle(textField) == "Filled from JScript");
check("SetFormFieldValueByTitle", q.SetFormFieldValueByTitle(secondField, "second") == 1);
check("GetFormFieldValueByTitle", q.GetFormFieldValueByTitle(secondField) == "second");
check("an unknown title sets nothing", q.SetFormFieldValueByTitle("no such field", "x") == 0);
q.SaveToFile("out\\js-filled.pdf");
check("SaveToFile writes the file", fso.FileExists("out\\js-filled.pdf"));
check("SaveToFile stamps the maker in place", q.ErrorMessage == "");
var r = new ActiveXObject("Quarvel.QuarvelX");
r.LoadFromFile("out\\js-filled.pdf");
check("the saved file keeps the values", r.GetFormFieldValue(3) == "Filled from JScript" && r.GetFormFieldValue(4) == "second");

check("a string for an integer is coerced", q.GetFormFieldTitle("3") == textField);
check("a double is coerced", q.GetFormFieldTitle(3.0) == textField);

check("a missing argument is refused", errorOf(function () { q.Convert(corpus + "sample.pdf", "out\\js-missing.jpg"); }) != null);
check("nothing was written for it", !fso.FileExists("out\\js-missing1.jpg"));
check("a text that is no number is refused", errorOf(function () { q.GetFormFieldTitle("three"); }) != null);
check("an unknown member is reported", errorOf(function () { q.NoSuchMember(); }) != null);

WScript.Echo(passed + " passed, " + failed + " failed");
