-- Rates by class for the quick wizard: a new project takes the rate of its
-- region class from these rate texts. Demo data, not real rates.
UPDATE zjb SET st = '15[一类]|13[二类]|11[三类]' WHERE dh = 'glf';
UPDATE zjb SET st = '10[一类]|9[二类]|8[三类]' WHERE dh = 'lr';
UPDATE zjb SET st = '4[一类]|3[二类]|2[三类]' WHERE fy = '30' AND dh = 'sbyf';
