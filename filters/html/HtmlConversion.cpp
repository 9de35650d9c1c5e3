#include "filters/html/HtmlConversion.h"

#include "filters/html/converter/HtmlConverter.h"
#include "markup/ByteOrderMark.h"

BOOL ConvertHtmlDocument(const CString& sourcePath, const CString& destinationPath, HtmlProgressFunction progress,
                         IFilterHost* host, CString& errorText) {
    // A picture or a program under a page's name would become a page of replacement
    // characters: it is refused, named as what it is.
    if (!leaf::markup::IsTextSourceFile(sourcePath.str())) {
        errorText.Format(leaf::markup::kNotTextSourceMessage, sourcePath.c_str());
        return FALSE;
    }
    CHtmlConverter converter(progress, host);
    if (converter.Convert(sourcePath, destinationPath)) {
        errorText.Empty();
        return TRUE;
    }
    errorText = converter.GetErrorText();
    return FALSE;
}
