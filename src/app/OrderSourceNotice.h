#pragma once

namespace fahuo {

class MainWindow;

// With the open platform chosen in 组合框_订单来源, page 1's browser is not needed: the label
// 标签_开放平台浏览器 covers it and says so, as long as that choice stands.
void FollowOrderSourceChoice(MainWindow& window);

}  // namespace fahuo
