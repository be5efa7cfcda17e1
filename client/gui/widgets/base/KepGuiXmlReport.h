#pragma once

// Reports of GUI data files that lack what they must hold, in the engine's fixed forms (through
// KepXmlErrorReport and its message box unless a test installed another reporter).
typedef void (*KepGuiXmlReportFunction)(bool showBox, const char* format, ...);

// "source (line) : Failed to find kind. "name"."
void KepGuiReportMissing(const char* source, int line, const char* kind, const char* name);
// "source (line) : Error unknown kind. "name"."
void KepGuiReportUnknown(const char* source, int line, const char* kind, const char* name);
// "source (line) : what. 'name'" (what: "Unknown control type", "Failed to read control data", ...)
void KepGuiReportNamed(const char* source, int line, const char* what, const char* name);
// Null puts KepXmlErrorReport back.
void KepGuiSetXmlReport(KepGuiXmlReportFunction report);
