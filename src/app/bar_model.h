#pragma once
// The main window's bars as data: the bands (menu bar, pop-up menus, the two
// toolbars, the status band) with their tools, and the live state of every
// tool in every band. A tool is one command in every band: a change made for
// the tool reaches its instance in every band, while a change made for one
// band touches that band's instance only (the few rows that say "in band
// barTable"). The window shows what this model holds; engines change tool
// states here without touching a widget.
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariant>
#include <functional>
#include <optional>

#include "app/product_config.h"

namespace gj::app {

enum class BandKind { MenuBar, Popup, Toolbar, StatusBar };
enum class ToolKind { Button, Combo, Label, Host };

// One tool in one band.
struct ToolInstance {
    QString name;
    QString caption;
    QString tooltip;
    QString submenu;  // the pop-up band the tool opens; empty for a command
    ToolKind kind = ToolKind::Button;
    bool visible = true;
    bool enabled = true;
    bool checked = false;
    // Combos: the text and the list; the recent-file tools: their path.
    QString text;
    QStringList items;
    QString path;
    // The tool's picture (a name of the freedesktop icon theme) and its
    // keys ("Ctrl+S"); the same in every band. Menu-bar entries and the
    // status band's tools have neither.
    QString icon;
    QString shortcut;
    // The tool begins a group of its band: a separator stands before it.
    bool groupstart = false;
};

struct Band {
    QString name;
    BandKind kind = BandKind::Popup;
    QString caption;
    QList<ToolInstance> tools;
};

// The bands of the main window in layout order, with every tool at its start
// state (before any project opens).
const QList<Band>& barlayout();

enum class ToolProperty { Visible, Enabled, Caption, Tooltip, Checked };

class BarModel {
public:
    BarModel();

    // Back to the start layout; the listeners stay.
    void reset();

    const QList<Band>& bands() const { return m_bands; }
    const Band* band(const QString& name) const;
    const ToolInstance* instance(const QString& band, const QString& tool) const;
    // The instance shown first (the tool's state where a band is not named).
    const ToolInstance* tool(const QString& name) const;
    QStringList bandsof(const QString& tool) const;
    bool has(const QString& tool) const { return !bandsof(tool).isEmpty(); }

    // The tool in every band.
    void set(const QString& tool, ToolProperty property, const QVariant& value);
    // The tool's instance in one band only.
    void setinband(const QString& band, const QString& tool, ToolProperty property, const QVariant& value);

    void setvisible(const QString& tool, bool on) { set(tool, ToolProperty::Visible, on); }
    void setenabled(const QString& tool, bool on) { set(tool, ToolProperty::Enabled, on); }
    void setcaption(const QString& tool, const QString& text) { set(tool, ToolProperty::Caption, text); }
    bool visible(const QString& band, const QString& tool) const;
    bool enabled(const QString& band, const QString& tool) const;

    // A decision of the product configuration or the main window's load.
    void apply(const ToolChange& change);
    void apply(const QList<ToolChange>& changes);

    // Status-band combos (comdek, comqdk): the text shown and the list.
    QString combotext(const QString& combo) const;
    QStringList combolist(const QString& combo) const;
    void setcombotext(const QString& combo, const QString& text);
    void setcombolist(const QString& combo, const QStringList& items);
    // Status-band labels (text, text1).
    void setlabel(const QString& label, const QString& text) { set(label, ToolProperty::Caption, text); }
    // The path stored with a recent-file tool.
    void setpath(const QString& tool, const QString& path);

    // Whether closecd switched the project tools off (the full set, while a
    // library window is used); a project window that becomes active again
    // brings them back.
    bool projecttoolsoff() const { return m_projecttoolsoff; }
    void setprojecttoolsoff(bool off) { m_projecttoolsoff = off; }

    // Display style 0..3 of the bars (popcd) and the XP look (mifxp).
    int barstyle() const { return m_barstyle; }
    void setbarstyle(int style);
    bool xplook() const { return m_xplook; }
    void setxplook(bool on);

    // Called after every change: the band and tool whose instance changed
    // (band and tool empty for the style).
    void setlistener(std::function<void(const QString& band, const QString& tool)> listener) {
        m_listener = std::move(listener);
    }

private:
    ToolInstance* find(const QString& band, const QString& tool);
    void changed(const QString& band, const QString& tool);
    static bool assign(ToolInstance& t, ToolProperty property, const QVariant& value);

    QList<Band> m_bands;
    int m_barstyle = 0;
    bool m_xplook = false;
    bool m_projecttoolsoff = false;
    std::function<void(const QString&, const QString&)> m_listener;
};

// The main window's one bar model.
BarModel& mainbars();

}  // namespace gj::app
