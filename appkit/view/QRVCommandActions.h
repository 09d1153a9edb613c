#pragma once

// The commands a product answers from the kit's menus.
class QRVCommandActions {
public:
    virtual ~QRVCommandActions() = default;
    virtual void showAbout() = 0;
    virtual void showSettings() = 0;
    virtual void showSupport() = 0;
    virtual void copyDiagnostics() = 0;
};
