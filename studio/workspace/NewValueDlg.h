#pragma once

// The New Value dialog (template 220): a user-defined entry of a choice list.

#include <string_view>

#include "platform/ui/Dialog.h"

class CNewValueDlg : public CDialog {
public:
    enum { IDD = 220 };

    // `caption`: the property's label; `maxLength`: the value's limit (0: none).
    CNewValueDlg(const char* caption, int maxLength, CWnd* parent = nullptr);

    const CString& GetValue() const { return m_value; }
    // A value must pass `check` too; one that does not gets the message `messageId` with
    // the value, and the dialog stays open.
    void SetValueCheck(bool (*check)(std::string_view), UINT messageId) {
        m_check = check;
        m_checkMessage = messageId;
    }

    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    CString m_caption;
    int m_maxLength;
    CString m_value;
    bool (*m_check)(std::string_view) = nullptr;
    UINT m_checkMessage = 0;
};
