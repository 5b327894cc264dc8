// Stored properties of TNotifyIcon.
#include "saverstarter/NotifyIconClasses.h"

#include "platform/forms/FormLoader.h"
#include "saverstarter/cNotifyIcon.h"

void RegisterNotifyIconClasses()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // The standard classes go in first, because the next line names "TComponent" as the parent
    // class.
    RegisterStandardClasses();
    TClassRegistry::Register<TNotifyIcon>("TNotifyIcon", "TComponent");
    // Only a binary value is accepted. Empty data leaves the picture as it was, and while the icon
    // handle is still 0 UpdateIcon leaves NIF_ICON out.
    RegisterProperty<TNotifyIcon>(
        "TNotifyIcon", "Icon.Data", [](TNotifyIcon& n, const TFormValue& v, TLoadContext& ctx) {
            if (v.Kind != TValueKind::vaBinary)
                throw EPropertyError(ctx.Where() + ": Invalid property value");
            if (!v.BinaryData().empty())
                n.ReadIcon(TIcon::FromIcoBytes(v.BinaryData()));
        });
    // SetTip sends its request at once with whatever picture is held by then. A picture stored
    // before Tip goes out with it; one stored after it reaches the shell only with the next
    // SetIcon or SetTip.
    RegisterProperty<TNotifyIcon>("TNotifyIcon", "Tip",
        [](TNotifyIcon& n, const TFormValue& v, TLoadContext& ctx) { n.SetTip(ValueString(v, ctx)); });
    RegisterEvent("TNotifyIcon", "OnLMouseDown", &TNotifyIcon::OnLMouseDown);
    RegisterEvent("TNotifyIcon", "OnRMouseDown", &TNotifyIcon::OnRMouseDown);
    RegisterEvent("TNotifyIcon", "OnLMouseUp", &TNotifyIcon::OnLMouseUp);
    RegisterEvent("TNotifyIcon", "OnRMouseUp", &TNotifyIcon::OnRMouseUp);
    RegisterEvent("TNotifyIcon", "OnLMouseDblClk", &TNotifyIcon::OnLMouseDblClk);
    RegisterEvent("TNotifyIcon", "OnRMouseDblClk", &TNotifyIcon::OnRMouseDblClk);
    RegisterEvent("TNotifyIcon", "OnMouseMove", &TNotifyIcon::OnMouseMove);
    RegisterEvent("TNotifyIcon", "OnMenuClick", &TNotifyIcon::OnMenuClick);
    RegisterEvent("TNotifyIcon", "OnMeasureItem", &TNotifyIcon::OnMeasureItem);
    RegisterEvent("TNotifyIcon", "OnDrawItem", &TNotifyIcon::OnDrawItem);
}
