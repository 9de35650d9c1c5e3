/*
 * Encodes one page with settings copied from the compile site at construction. Each call builds
 * its own encoder with the copied item maps, folders and path facts, adds a style-sheet link when
 * one applies, then encodes the page into the given stream.
 */
#include "sdk/compiler/PageEncoding.h"

#include "platform/base/TextEncoding.h"
#include "sdk/compiler/IntermediateEncoder.h"
#include "sdk/compiler/StyleSheetLink.h"

CPageEncoding::CPageEncoding(const ICompileSite& site)
    : m_outsideItems(site.GetOutsideWorkPaths()),
      m_convertedItems(site.GetConvertedWorkPaths()),
      m_sourceFolder(site.GetSourceFolder()),
      m_workFolder(site.GetWorkFolder()),
      m_styleSheet(site.GetStyleSheetToLink()),
      m_pathFacts(site.GetPathFacts()) {}

BOOL CPageEncoding::Encode(const CString& path, IMarkupStream& stream, IFilterHost* host, LONG* lineOut) const {
    CIntermediateEncoder encoder(host, &m_outsideItems, &m_convertedItems);
    encoder.SetFolders(m_sourceFolder, m_workFolder, m_pathFacts);
    if (!m_styleSheet.IsEmpty()) {
        const CString link = MakeStyleSheetLink(path, m_styleSheet);
        // When no link is made for this page, the encoder gets no link attributes.
        if (!link.IsEmpty())
            encoder.SetLinkAttributes(leaf::Utf8ToUtf16(link.str()));
    }
    return encoder.EncodeFile(path, &stream, lineOut);
}
