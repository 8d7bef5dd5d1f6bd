// Places and sizes of windows by MUIA_Window_ID, kept per application base in
// ENV:<base>.windows, so that a window opens where it was left until the system
// restarts. One line per window: the identifier in hex, left, top, width, height.
#include "window_places.h"

#include "application_private.h"
#include "mui_qt.h"

#include <QApplication>
#include <QFontMetrics>
#include <QMenuBar>
#include <QScreen>
#include <algorithm>
#include <cstdio>
#include <dos/dos.h>
#include <host/files.h>
#include <map>

namespace mui {

namespace {

constexpr int kMaxPlaces = 256;
constexpr int kMaxExtent = 20000;

struct Places {
    std::map<ULONG, QRect> byId;
};

bool PlacesPath(const std::string& base, std::string* path)
{
    const std::string name = BaseFileName(base, "ENV:", ".windows");
    char buffer[4096];
    if (name.empty() || !ResolvePath(name.c_str(), buffer, sizeof(buffer))) {
        return false;
    }
    *path = buffer;
    return true;
}

void Load(const std::string& base, Places* places)
{
    std::string path;
    bool exists = false;
    FILE* file = PlacesPath(base, &path) ? OpenPlainFile(path, &exists) : nullptr;
    if (file == nullptr) {
        return;
    }
    unsigned long id = 0;
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    for (int i = 0;
         i < kMaxPlaces && std::fscanf(file, "%lx %d %d %d %d", &id, &x, &y, &width, &height) == 5;
         ++i) {
        auto within = [](int value, int low) { return value >= low && value <= kMaxExtent; };
        const bool sane = within(x, -kMaxExtent) && within(y, -kMaxExtent) && within(width, 1) &&
                          within(height, 1);
        if (sane && id != 0) {
            places->byId[static_cast<ULONG>(id)] = QRect(x, y, width, height);
        }
    }
    std::fclose(file);
}

void Save(const std::string& base, const Places& places)
{
    std::string path;
    if (!PlacesPath(base, &path)) {
        return;
    }
    host::WriteWholeStream(path, [&places](FILE* file) {
        bool ok = true;
        for (const auto& [id, rect] : places.byId) {
            ok = ok && std::fprintf(file, "%08lx %d %d %d %d\n", static_cast<unsigned long>(id),
                                    rect.x(), rect.y(), rect.width(), rect.height()) > 0;
        }
        return ok;
    });
}

// Read anew each time: the file is what is kept, and a place remembered in memory
// would outlive the file being emptied or removed (a reset of ENV:, a second
// application of the same base writing its own).
Places PlacesOf(const std::string& base)
{
    Places places;
    Load(base, &places);
    return places;
}

std::string BaseOf(Object* window)
{
    ApplicationData* app = ApplicationOf(_app(window));
    return app != nullptr ? app->base : std::string();
}

QRect ToolkitScreenArea(const QRect& place)
{
    QScreen* screen = QGuiApplication::screenAt(place.center());
    if (screen == nullptr) {
        screen = QGuiApplication::primaryScreen();
    }
    return screen != nullptr ? screen->availableGeometry() : QRect();
}

ScreenAreaFinder g_screenArea = ToolkitScreenArea;

} // namespace

ScreenAreaFinder SetScreenAreaFinder(ScreenAreaFinder finder)
{
    const ScreenAreaFinder previous = g_screenArea;
    g_screenArea = finder != nullptr ? finder : ToolkitScreenArea;
    return previous;
}

QRect DefaultScreenArea()
{
    return g_screenArea(QRect());
}

QRect FitToScreen(const QRect& place)
{
    const QRect area = g_screenArea(place);
    if (area.isEmpty()) {
        return place;
    }
    const int width = std::clamp(place.width(), 1, area.width());
    const int height = std::clamp(place.height(), 1, area.height());
    const int left = std::clamp(place.x(), area.x(), area.x() + area.width() - width);
    const int top = std::clamp(place.y(), area.y(), area.y() + area.height() - height);
    return QRect(left, top, width, height);
}

namespace {

// A size asked for in pixels or as a share of the screen's extent; `natural` when
// none was asked for.
int AskedExtent(LONG asked, int screen, int natural)
{
    if (asked > 0) {
        return asked;
    }
    const LONG percent = -200 - asked;
    if (percent > 0 && percent <= 100 && screen > 0) {
        return screen * percent / 100;
    }
    return natural;
}

// The title bar holds the title beside the close, depth and size gadgets.
int TitleBarWidth(const std::string& title)
{
    const QFontMetrics metrics(QApplication::font());
    return metrics.horizontalAdvance(QString::fromUtf8(title.c_str())) + 8 * metrics.height();
}

} // namespace

QSize FirstSize(const QSize& natural, const WindowData& window)
{
    const QRect screen = g_screenArea(QRect(QPoint(0, 0), natural));
    int width = AskedExtent(window.askedWidth, screen.width(), natural.width());
    const int height = AskedExtent(window.askedHeight, screen.height(), natural.height());
    width = std::max(width, TitleBarWidth(window.title));
    QMenuBar* bar = window.widget->menuBar();
    if (!bar->isHidden()) {
        width = std::max(width, bar->sizeHint().width());
    }
    return FitToScreen(QRect(QPoint(0, 0), QSize(width, height))).size();
}

bool FindWindowPlace(Object* window, ULONG id, QRect* place)
{
    if (id == 0) {
        return false;
    }
    const Places places = PlacesOf(BaseOf(window));
    auto found = places.byId.find(id);
    if (found == places.byId.end()) {
        return false;
    }
    *place = found->second;
    return true;
}

void KeepWindowPlace(Object* window, ULONG id, const QRect& place)
{
    if (id == 0) {
        return;
    }
    const std::string base = BaseOf(window);
    Places places = PlacesOf(base);
    places.byId[id] = place;
    Save(base, places);
}

} // namespace mui
