-- Rates by class for the quick wizard: a new project takes the rate of its
-- region class from these rate texts. Demo data, not real rates.
UPDATE zjb SET st = '15[一类]|13[二类]|11[三类]' WHERE dh = 'glf';
UPDATE zjb SET st = '10[一类]|9[二类]|8[三类]' WHERE dh = 'lr';
UPDATE zjb SET st = '4[一类]|3[二类]|2[三类]' WHERE fy = '30' AND dh = 'sbyf';
-- 总价措施 rates by class (安全文明施工费 stays 3 % for every class). The fee summaries carry no rate text: their
-- only rate is VAT (9 %, the general method, on tax-exclusive prices), which no class changes.
UPDATE csxmb SET st = '0.5[一类]|0.4[二类]|0.3[三类]' WHERE bl = 'ysf';
UPDATE csxmb SET st = '0.3[一类]|0.25[二类]|0.2[三类]' WHERE bl = 'ecby';
