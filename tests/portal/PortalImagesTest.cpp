// The portal as image host and resizing CDN: the "resize" form of its own pictures, the CDN form
// serving the original, and nothing outside its static folder.
#include <gtest/gtest.h>

#include "PortalTestClient.h"
#include "pf/graphics/Image.h"
#include "support/portal/RunningPortal.h"

namespace pftest {

TEST(PortalImages, ResizeFormAndCdnForm) {
    RunningPortal portal;
    PortalTestClient client(portal.get());
    std::string own = portal->origin().substr(std::string("https://").size());
    const struct {
        std::string path;
        int status;
        int pixels;  // 0: not a picture
    } cases[] = {
        {"/static/avatars/a1.png", 200, 96},
        {"/static/avatars/a1.png?resize=40x40", 200, 40},
        {"/static/avatars/a1.png?resize=50y50&k5_circle=1", 200, 50},
        {"/static/avatars/a1.png?resize=99999x2", 200, 96},
        {"/i/" + own + "/static/avatars/a2.png.100x100.auto.jpg", 200, 96},
        {"/i/other.example/static/avatars/a2.png.100x100.auto.jpg", 404, 0},
        {"/i/" + own + "/static/avatars/a2.png", 404, 0},
        {"/static/../seed.db", 404, 0},
        {"/static/avatars/none.png", 404, 0},
    };
    for (const auto& c : cases) {
        auto reply = client.getRaw(c.path);
        EXPECT_EQ(reply.status, c.status) << c.path;
        if (!c.pixels) continue;
        pf::Data bytes;
        bytes.append(reply.body);
        auto image = pf::Image::fromData(bytes);
        ASSERT_TRUE(image) << c.path;
        EXPECT_EQ(image->pixelWidth(), c.pixels) << c.path;
    }
}

// A post's picture is one of the portal's uploads: it is kept as its path and answered with the
// origin of the run that serves it, so it still loads when the portal comes back on another port.
TEST(PortalImages, APostKeepsItsUploadAsAPath) {
    RunningPortal portal;
    PortalTestClient client(portal.get());
    ASSERT_TRUE(client.fetchDeviceKey());
    ASSERT_EQ(client.login("type=0&username=yunzhong&password=" + PortalTestClient::md5("k5demo123")).resCode(), 0);
    const std::string upload = "/u/0123456789abcdef.jpg";
    auto reply = client.api("/info/postDiscuss.json", {{"text", "看图"}, {"imageUrl", portal->origin() + upload}});
    ASSERT_EQ(reply.resCode(), 0) << reply.body;
    auto rows = portal->query("SELECT body FROM infos WHERE user_id='10001' AND body LIKE '%看图%'");
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(pf::Value(rows[0])["body"].stringValue().find(portal->origin()), std::string::npos);
    EXPECT_NE(pf::Value(rows[0])["body"].stringValue().find(upload), std::string::npos);
    EXPECT_NE(reply.body.find(portal->origin() + upload), std::string::npos) << reply.body;
}

// An upload never changes, and a picture in a list is asked for by every reader at once: its body
// is read from the store once, and later replies send it from memory, so they neither hold the
// store from other calls nor copy it per reader. Whether it is there is still the store's word.
TEST(PortalImages, AnUploadsBodyIsReadFromTheStoreOnce) {
    RunningPortal portal;
    PortalTestClient client(portal.get());
    const std::string name = "00000000000000aa.jpg";
    const std::string path = "/u/" + name;
    portal->query("INSERT INTO uploads(name, user_id, type, data, content_type) VALUES(?,?,1,?,?)",
                  {name, "10001", pf::Value(pf::Data("first", 5)), "image/jpeg"});
    auto first = client.getRaw(path);
    ASSERT_EQ(first.status, 200);
    EXPECT_EQ(first.body, "first");

    portal->query("UPDATE uploads SET data=? WHERE name=?", {pf::Value(pf::Data("other", 5)), name});
    auto again = client.getRaw(path);
    EXPECT_EQ(again.status, 200);
    EXPECT_EQ(again.body, "first");

    portal->query("DELETE FROM uploads WHERE name=?", {name});
    EXPECT_EQ(client.getRaw(path).status, 404);
}

}  // namespace pftest
