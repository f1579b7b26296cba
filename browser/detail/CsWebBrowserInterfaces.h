// SPDX-License-Identifier: MIT
#pragma once

#include "browser/CsWebBrowser.h"
#include "browser/detail/CsWebView.h"
#include "browser/detail/CsWebViewController.h"
#include "browser/detail/CsWebViewEnvironment.h"
#include "browser/detail/CsWebViewSettings.h"

#include <memory>

// The interface slots of a browser window, each holding one reference or null. The layer has no separate
// second-version interfaces: one object serves every version's calls.
struct CsWebBrowser::Interfaces
{
    std::shared_ptr<CsWebViewEnvironment> environment;
    std::shared_ptr<CsWebView> webView;
    std::shared_ptr<CsWebViewController> controller;
    std::shared_ptr<CsWebViewSettings> settings;
};

// Ends the process when result is a failure: the browser cannot go on from a failed call at one of these points.
void CsWebBrowserCheck(HRESULT result, int checkPoint);
