/*
 * Builds the fixed complaint texts about GUI data and hands them, with the box flag set, to one
 * replaceable reporter that the three report functions share through a file-level pointer.
 */
#include "client/gui/widgets/base/KepGuiXmlReport.h"

#include "engine/include/KepExports.h"

namespace
{

KepGuiXmlReportFunction g_report = KepXmlErrorReport;

}

void KepGuiReportMissing(const char* source, int line, const char* kind, const char* name)
{
    g_report(true, "%s (%d) : Failed to find %s. \"%s\".\n", source, line, kind, name);
}

void KepGuiReportUnknown(const char* source, int line, const char* kind, const char* name)
{
    g_report(true, "%s (%d) : Error unknown %s. \"%s\".\n", source, line, kind, name);
}

void KepGuiReportNamed(const char* source, int line, const char* what, const char* name)
{
    g_report(true, "%s (%d) : %s. '%s'\n", source, line, what, name);
}

void KepGuiSetXmlReport(KepGuiXmlReportFunction report)
{
    // Falling back to the default keeps the pointer non-null, which the report functions rely on,
    // as they call it unchecked.
    g_report = report != nullptr ? report : KepXmlErrorReport;
}
