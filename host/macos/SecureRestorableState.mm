// The application delegate's answer that the app takes part in secure state
// restoration. Qt installs its own delegate; the method is added to its class
// when that class doesn't answer already.
#import <AppKit/AppKit.h>
#include <objc/runtime.h>

static BOOL supportsSecureRestorableState(id, SEL, NSApplication *)
{
    return YES;
}

void sonalynSupportSecureRestorableState()
{
    id delegate = [NSApp delegate];
    if (!delegate)
        return;
    class_addMethod([delegate class], @selector(applicationSupportsSecureRestorableState:),
                    reinterpret_cast<IMP>(supportsSecureRestorableState), "c@:@");
}
